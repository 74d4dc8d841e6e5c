#pragma once

#include "common/UniqueFd.h"
#include "convert/ConverterReport.h"

#include <QByteArray>
#include <QString>
#include <functional>

// One converter report in the private work folder: the converter's error stream goes into it and
// is read back from it. Each report has a name of its own ("probe-<host>-<pid>-XXXXXXXX.txt"),
// created exclusively and never through a link, so any number of windows and processes of one
// user can share the work folder without reading or deleting each other's reports. The file is
// held locked while in use and removed when its owner goes; what a killed process left is removed
// by a later one (removeLeftovers), which never takes a report still held.
class ReportFile {
public:
    // The room reserved when the report is created.
    static constexpr qint64 kReservedBytes = 64 * 1024;

    // Creates "<kind>-<host>-<pid>-XXXXXXXX.txt" in folder with mode 0600; kind is one word of
    // letters. Room for kReservedBytes is reserved at once, so a full work folder fails here ("No
    // space left on device") rather than leaving a converter to write into nothing. Fails with
    // the errno text when the file cannot be created or the room cannot be had. randomPart gives
    // the varying part of the name; tests pass their own to place a name in the way.
    static Expected<ReportFile> create(const QString& folder, const QString& kind,
                                       const std::function<QString()>& randomPart = {});
    // A report for a run that writes nothing: an anonymous file in memory, read like the others.
    // It has no path and nothing to remove; fails with the errno text when memory for it cannot
    // be had.
    static Expected<ReportFile> createInMemory(const QString& kind);
    ~ReportFile();
    ReportFile(ReportFile&& other) noexcept = default;
    ReportFile& operator=(ReportFile&& other) noexcept;
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    const QString& path() const { return m_path; }
    // Open for reading and writing: the converter's stderr, and later the readers of
    // ConverterReport, which use pread and so do not care where the converter left the offset.
    int descriptor() const { return m_file.get(); }

    // The probe's reading and the end of the report, read through the descriptor.
    Expected<ConverterReport::ProbeReading> probeReading() const;
    Expected<QByteArray> tail() const;

    // Closes and deletes the report; a report already gone is no failure.
    void remove();

    // Removes the reports in folder that processes of this machine that are gone left behind.
    static void removeLeftovers(const QString& folder);

private:
    ReportFile() = default;

    QString m_path;
    UniqueFd m_file;
};
