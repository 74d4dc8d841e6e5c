#include "convert/RunPlan.h"

#include "convert/ConversionRules.h"
#include "convert/ConverterLocation.h"
#include "convert/ExistingResults.h"
#include "convert/WorkFolder.h"

namespace {

QStringList wantedNames(const RunRequest& request)
{
    QStringList wanted;
    wanted.reserve(request.sources.size());
    QString previous;
    for (qsizetype index = 0; index < request.sources.size(); ++index) {
        const QString folder = request.outputFolderOf.isEmpty() ? request.outputFolder : request.outputFolderOf.value(index);
        previous = ConversionRules::outputPath(request.sources.at(index), request.saveToFolder, request.saveBesideSource, folder,
                                               previous);
        wanted.append(previous);
    }
    return wanted;
}

} // namespace

RunPlan makeRunPlan(const RunRequest& request)
{
    RunPlan plan;
    plan.sources = request.sources;
    plan.skipConverted = request.skipConverted;
    const QStringList wanted = wantedNames(request);
    // A source whose own whole MP4 is there keeps its name, whichever same-named source comes
    // first in the list this time; the others are named around it.
    if (request.skipConverted)
        plan.proven = ExistingResults::provenResults(request.sources, wanted);
    plan.outputs = ExistingResults::namesAround(wanted, plan.proven);

    // Without a converter no video is looked at: each source fails with that reason, and none is
    // called unreadable.
    try {
        plan.converter = ConverterLocation::locate();
    } catch (const Failure& failure) {
        plan.converterFailure = failure;
    }
    // A dry run neither makes the work folder nor sweeps it: its probes report into memory.
    try {
        if (request.dryRun) {
            WorkFolder::check();
            plan.reportsInMemory = true;
        } else {
            plan.workFolder = WorkFolder::prepare();
        }
    } catch (const Failure& failure) {
        plan.workFolderFailure = failure;
    }
    return plan;
}

std::optional<SourceResult> RunPlan::leftAlone(int index) const
{
    if (!skipConverted)
        return std::nullopt;
    return ExistingResults::leftAlone(sources.at(index), outputs.at(index), proven.contains(index));
}
