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
    plan.trashSources = request.trashSources;
    const QStringList wanted = wantedNames(request);
    // A source whose own whole MP4 is there keeps its name, whichever same-named source comes
    // first in the list this time; the others are named around it.
    if (request.skipConverted)
        plan.proven = ExistingResults::provenResults(request.sources, wanted);
    plan.outputs = ExistingResults::namesAround(wanted, plan.proven);

    // Without a converter no video is looked at: each source fails with that reason, and none is
    // called unreadable.
    if (const Expected<QString> converter = ConverterLocation::locate())
        plan.converter = *converter;
    else
        plan.converterFailure = converter.failure();
    // A dry run neither makes the work folder nor sweeps it: its probes report into memory.
    if (request.dryRun) {
        if (const Expected<void> checked = WorkFolder::check())
            plan.reportsInMemory = true;
        else
            plan.workFolderFailure = checked.failure();
    } else if (const Expected<QString> folder = WorkFolder::prepare()) {
        plan.workFolder = *folder;
    } else {
        plan.workFolderFailure = folder.failure();
    }
    return plan;
}

std::optional<SourceResult> RunPlan::leftAlone(int index) const
{
    if (!skipConverted)
        return std::nullopt;
    return ExistingResults::leftAlone(sources.at(index), outputs.at(index), proven.contains(index));
}
