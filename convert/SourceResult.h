#pragma once

#include <QString>
#include <optional>

// How the conversion of one source ended: the one value the window's run turns into its final
// message and the command line into its report line.
struct SourceResult {
    enum class Status {
        Converted,  // a complete MP4 of the whole source was published
        Unreadable, // the source gave no bitrate to encode at
        Failed,     // no MP4 was published; reason says why
    };

    QString source;
    Status status = Status::Failed;
    QString output;                         // the MP4 published; empty when there is none
    qint32 kilobitsPerSecond = 0;           // the target bitrate the MP4 was encoded at
    QString reason;                         // why it was not converted; empty when it was
    std::optional<qint64> sourceDurationUs; // what the probe read; nothing when unknown

    bool converted() const { return status == Status::Converted; }
};

// The word scripts read for a status: "converted", "unreadable", "failed".
const char* StatusWord(SourceResult::Status status);
