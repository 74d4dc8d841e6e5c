#pragma once

#include <QString>
#include <optional>

// How one source of a run ended, as the final message lists it.
struct SourceResult {
    enum Outcome { Converted, Unreadable, Failed };
    QString source;
    Outcome outcome = Failed;
    QString output; // the MP4 published; empty unless converted
    qint16 kilobitsPerSecond = 0;
    QString reason; // why it was not converted; empty when it was
};

// Follows a run source by source, for a caller that reports more than the final message: the
// command line prints a line per source and a status line with each encode's progress.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // True when the encodes are to write their machine-readable progress into a file.
    virtual bool wantsProgress() const { return false; }
    // An encode is about to start; progressPath is empty unless progress was wanted, durationUs
    // is the source's duration when its probe could tell.
    virtual void encodeStarting(const QString& source, const QString& progressPath, std::optional<qint64> durationUs)
    {
        (void)source;
        (void)progressPath;
        (void)durationUs;
    }
    virtual void sourceFinished(const SourceResult& result) = 0;
};
