#pragma once

#include "common/FileIdentity.h"
#include "common/UniqueFd.h"
#include "convert/FileTimes.h"

#include <QString>
#include <optional>

// A listed source, opened once for both its probe and its encode. The converter is handed this
// open file instead of the name, so it reads exactly the regular file that was checked: a name
// that is replaced by a FIFO or a device in the meantime can no longer stall the run.
class OpenedSource {
public:
    // Opens the path without blocking (a FIFO's open waits for a writer otherwise) and keeps it
    // only when it is a regular file. Never fails: isOpen() and problem() tell.
    explicit OpenedSource(const QString& path);

    bool isOpen() const { return m_file.isOpen(); }
    int descriptor() const { return m_file.get(); }
    // Why it is not open, in the system's words ("No such file or directory", "Not a regular
    // file"); empty when it is.
    const QString& problem() const { return m_problem; }
    // The file's times as they were when it was opened, before the probe or the encode read it
    // (which may move its access time); zero when it is not open.
    const FileTimes& times() const { return m_times; }
    // Which file it was and what it held when it was opened; nothing when it is not open.
    const std::optional<FileIdentity>& identity() const { return m_identity; }

private:
    UniqueFd m_file;
    QString m_problem;
    FileTimes m_times;
    std::optional<FileIdentity> m_identity;
};
