#include "convert/ListSummary.h"

#include "common/Paths.h"
#include "convert/SizeEstimate.h"

#include <QSet>

QString SummaryRequest::outputFolderFor(qsizetype index) const
{
    if (index < outputFolderOf.size())
        return outputFolderOf.at(index);
    return besideSource ? Paths::folderPart(sources.at(index)) : outputFolder;
}

ListSummary summarize(const SummaryRequest& request, SizeEstimates& estimates, const std::function<bool()>& abandon)
{
    ListSummary summary;
    // A run converts a file listed twice once.
    QSet<QString> seen;
    seen.reserve(request.sources.size());
    // Every listed source is counted, also those a run would skip as converted before: telling
    // them takes reading their MP4s, far more than an estimate may cost. The estimate errs large.
    for (qsizetype index = 0; index < request.sources.size(); ++index) {
        if (abandon && abandon()) {
            summary.abandoned = true;
            return summary;
        }
        const QString& source = request.sources.at(index);
        const qsizetype seenBefore = seen.size();
        seen.insert(source);
        if (seen.size() == seenBefore)
            continue;
        const SizeEstimate::SourceFacts facts = request.factsAsRead ? estimates.factsAsRead(source) : estimates.factsOf(source);
        const qint64 bytes = SizeEstimate::mp4Bytes(facts, request.quality);
        if (!facts.durationUs)
            ++summary.lengthsUnknown;
        summary.mp4Bytes += bytes;
        summary.bytesByFolder[request.outputFolderFor(index)] += bytes;
    }
    summary.files = int(seen.size());
    summary.spaces = FreeSpace::byFileSystem(summary.bytesByFolder);
    return summary;
}
