/*
 * Maps each status to the word scripts read; Failed, and any value outside the enum, falls through
 * the switch to the single "failed" return at its end.
 */
#include "convert/SourceResult.h"

const char* statusWord(SourceResult::Status status)
{
    switch (status) {
    case SourceResult::Status::Converted: return "converted";
    case SourceResult::Status::Partial: return "partial";
    case SourceResult::Status::Unreadable: return "unreadable";
    case SourceResult::Status::Skipped: return "skipped";
    case SourceResult::Status::Planned: return "planned";
    case SourceResult::Status::Stopped: return "stopped";
    case SourceResult::Status::Failed: break;
    }
    return "failed";
}
