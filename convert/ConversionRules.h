#pragma once

#include "common/Expected.h"

#include <QString>
#include <QStringList>
#include <optional>

// The arithmetic and texts of a conversion run, kept apart from its waiting and its window.
namespace ConversionRules {

// probed × quality divided by 100, rounded halves to even into 32 bits (up to 2,147,483,647 kb/s:
// lossless and raw captures exceed 16 bits by far). Fails with Overflow outside 32 bits.
Expected<qint32> targetBitrate(qint32 probedBitrate, qint32 quality);

// The MP4 file for a source: in the chosen folder (option 1) or beside the source (option 2),
// named after the source without its last extension, doubled "/" collapsed. With neither option
// chosen the previous output path stays.
QString outputPath(const QString& sourcePath, bool saveToFolder, bool saveBesideSource, const QString& folderText,
                   const QString& previousOutputPath);

// The name of a source's MP4 file: its name without the last extension (a dot in a folder name
// counts too), then ".mp4".
QString mp4Name(const QString& sourcePath);

// Why an MP4 is not the whole source, its numbers in the default locale's form: "5.0 s of 10.0 s;
// the source is damaged" when it holds
// less than the source declares by more than 1 s or 2 %, whichever is larger (the last frames of
// a stream are timed differently by each container); nothing for a shorter shortfall or an
// unknown duration. A file cut short (its header declares more bytes than it holds) is never
// whole, however close the durations: "2.0 s of 2.2 s; the file is cut short: it holds 2000000 of
// 3600000 bytes".
QString shortfallReason(std::optional<qint64> declaredUs, std::optional<qint64> producedUs, qint64 heldBytes = 0,
                        qint64 declaredBytes = 0);

// One entry of a list in the final message: CR LF CR LF and the path, then the reason on its own
// line when there is one.
QString listEntry(const QString& path, const QString& reason = {});

// "Done." ("Stopped." when the user stopped the run), each list after it set apart by an empty
// line: the unreadable sources with the
// request to write to support, then the sources that could not be converted, then those
// converted only in part, then those the stop left unconverted. Each list text is a run of
// listEntry()s, or empty.
QString finalMessage(const QString& unreadableFiles, const QString& unconvertedFiles, const QString& partialFiles = {},
                     const QString& stoppedFiles = {}, bool stopped = false);

// The final message's line of counts: "Converted: 3. In part: 1. Not converted: 2.", the files
// skipped as converted before when there are any, and where the MP4 files are: in folder, or
// beside their sources when they are in several folders (folder empty, several true); nothing
// about where when no MP4 was made. Numbers follow the user's locale.
QString countsLine(int converted, int partial, int skipped, int notConverted, const QString& folder, bool severalFolders);

} // namespace ConversionRules
