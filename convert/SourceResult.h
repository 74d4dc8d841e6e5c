#pragma once

#include "common/FileIdentity.h"

#include <QDateTime>
#include <QString>
#include <optional>

// How the conversion of one source ended: the one value the window's run turns into its final
// message and the command line into its report line.
struct SourceResult {
    enum class Status {
        Converted,  // a complete MP4 of the whole source was published
        Partial,    // a complete MP4 was published, but the damaged source gave less than it declares
        Unreadable, // the source gave no bitrate to encode at
        Failed,     // no MP4 was published; reason says why
        Skipped,    // a complete MP4 not older than the source was there already; nothing was run
        Planned,    // a dry run: probed and named, but nothing was written
        Stopped,    // no MP4 was published: the run was stopped before this source was converted
    };

    QString source;
    Status status = Status::Failed;
    QString output;                         // the MP4 published; empty when there is none
    qint32 kilobitsPerSecond = 0;           // the target bitrate the MP4 was (or, planned, would be) encoded at
    QString reason;                         // why it was not converted; empty when it was
    std::optional<qint64> sourceDurationUs; // what the source declares; nothing when unknown
    std::optional<qint64> outputDurationUs; // what the MP4 holds; nothing when there is none
    // When the source was recorded, in UTC: the MP4's creation time. Invalid when the source
    // could not be opened.
    QDateTime recorded;
    enum class DateOrigin {
        None,      // no date: the source could not be opened
        SourceTag, // the source's own recording date (an AVI's IDIT or ICRD chunk)
        FileTime,  // the source carries none: its file's modification time
    };
    DateOrigin recordedFrom = DateOrigin::None;
    // Failed because the file system its MP4 goes to is full (or the user's quota on it is used
    // up): the encode met it, or the run started no converter for it after another source had.
    bool fileSystemFull = false;
    // The source as it was opened for this run (skipped: as it was when its MP4 was proven), to
    // tell before it goes to the trash that it is still that file; nothing when it was not opened.
    std::optional<FileIdentity> sourceIdentity;
    // With "Move converted AVI files to the trash": what became of the source.
    enum class Trash {
        NotAsked,  // not asked for, or the source is no whole result's (partial, failed, stopped, ...)
        Moved,     // it is in the desktop's trash
        Stayed,    // it could have gone but stays where it is; trashReason says why
        WouldMove, // a dry run's source that would go once converted
    };
    Trash trash = Trash::NotAsked;
    QString trashReason;
    qint64 trashedBytes = 0; // the size of the source moved

    bool converted() const { return status == Status::Converted; }
};

// The word scripts read for a status: "converted", "partial", "unreadable", "failed", "skipped",
// "planned", "stopped".
const char* statusWord(SourceResult::Status status);
