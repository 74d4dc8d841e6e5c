/*
 * Counts each result once by what became of its source in the trash and once by its status, and
 * appends partial, unreadable, failed and stopped sources to their lists; of folds results in
 * order, and countsLine passes the counts on with unreadable, failed and stopped joined as not
 * converted.
 */
#include "convert/RunTally.h"

#include "convert/ConversionRules.h"

QString RunTally::countsLine(const QString& folder, bool severalFolders) const
{
    return ConversionRules::countsLine(converted, partial, skipped, notConverted(), folder, severalFolders);
}

void RunTally::add(const SourceResult& result)
{
    // Trash handling and status are counted apart, so a converted source also lands in one trash
    // count.
    switch (result.trash) {
    case SourceResult::Trash::NotAsked: break;
    case SourceResult::Trash::Moved:
        ++trashed;
        trashedBytes += result.trashedBytes;
        break;
    case SourceResult::Trash::Stayed: ++keptInPlace; break;
    case SourceResult::Trash::WouldMove: ++wouldTrash; break;
    }
    switch (result.status) {
    case SourceResult::Status::Converted: ++converted; break;
    case SourceResult::Status::Planned: ++planned; break;
    case SourceResult::Status::Skipped: ++skipped; break;
    case SourceResult::Status::Partial:
        ++partial;
        partialList += ConversionRules::listEntry(result.source, result.reason);
        break;
    // Unreadable and stopped entries carry no reason.
    case SourceResult::Status::Unreadable:
        ++unreadable;
        unreadableList += ConversionRules::listEntry(result.source);
        break;
    case SourceResult::Status::Failed:
        ++failed;
        failedList += ConversionRules::listEntry(result.source, result.reason);
        break;
    case SourceResult::Status::Stopped:
        ++stopped;
        stoppedList += ConversionRules::listEntry(result.source);
        break;
    }
}

RunTally RunTally::of(const std::vector<SourceResult>& results)
{
    RunTally tally;
    for (const SourceResult& result : results)
        tally.add(result);
    return tally;
}
