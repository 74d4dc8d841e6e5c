/*
 * Computes a run's target bitrate and output names and builds the texts of its final report, with
 * no state shared between calls. outputPath() builds on mp4Name(), finalMessage() takes lists
 * joined from listEntry() pieces, and shortfallReason() and countsLine() write numbers in the
 * default QLocale, so the caller decides which locale that is.
 */
#include "convert/ConversionRules.h"

#include "common/Failure.h"
#include "common/Paths.h"
#include "common/TextNumbers.h"

#include <QCoreApplication>
#include <QLocale>

namespace ConversionRules {
namespace {
// Two CR LF pairs make one empty line between blocks of the final message.
const QString kTwoLineEnds = QStringLiteral("\r\n\r\n");
} // namespace

Expected<qint32> targetBitrate(qint32 probedBitrate, qint32 quality)
{
    // In 64 bits the product of any probed bitrate and percentage is exact, and so is its
    // division by 100 as a double; the result fails only when it leaves 32 bits.
    const qint64 product = qint64(probedBitrate) * quality;
    return TextNumbers::toInt32(double(product) / 100.0);
}

QString outputPath(const QString& sourcePath, bool saveToFolder, bool saveBesideSource, const QString& folderText,
                   const QString& previousOutputPath)
{
    const QString name = mp4Name(sourcePath);
    // With neither option chosen, the caller's previous path comes back with only its separators
    // collapsed.
    QString output = previousOutputPath;
    if (saveToFolder)
        output = folderText + QLatin1Char('/') + name;
    else if (saveBesideSource)
        output = Paths::folderPart(sourcePath) + QLatin1Char('/') + name;
    // For example folder text "D:/out/" and source "C:/v/clip.avi" join to "D:/out//clip.mp4",
    // which collapses to "D:/out/clip.mp4".
    return Paths::collapseSeparators(output);
}

QString mp4Name(const QString& sourcePath)
{
    // The extension is stripped from the whole path and ".mp4" appended before the name part is
    // taken from that joined string.
    return Paths::fileNamePart(Paths::stripExtension(sourcePath) + QStringLiteral(".mp4"));
}

QString shortfallReason(std::optional<qint64> declaredUs, std::optional<qint64> producedUs, qint64 heldBytes,
                        qint64 declaredBytes)
{
    const bool durationsKnown = declaredUs && producedUs;
    // The window shows numbers as the user's locale writes them; the command line makes the
    // default locale C, so its report lines read the same everywhere.
    const QLocale locale;
    const auto seconds = [&](qint64 us) { return locale.toString(double(us) / 1e6, 'f', 1); };
    // A cut-short file is checked first, so it is reported even when the durations are close or
    // unknown.
    if (declaredBytes > heldBytes) {
        if (!durationsKnown)
            return QCoreApplication::translate("ConversionReasons", "The file is cut short: it holds %1 of %2 bytes")
                .arg(locale.toString(heldBytes), locale.toString(declaredBytes));
        return QCoreApplication::translate("ConversionReasons", "%1 s of %2 s; the file is cut short: it holds %3 of %4 bytes")
            .arg(seconds(*producedUs), seconds(*declaredUs), locale.toString(heldBytes), locale.toString(declaredBytes));
    }
    if (!durationsKnown)
        return {};
    // The tolerance is 2 % of the declared time, at least 1 s: 10 s declared allows 1 s, so 9.2 s
    // produced passes; 100 s declared allows 2 s, so 97.5 s produced is damaged.
    const qint64 allowed = qMax<qint64>(1'000'000, *declaredUs / 50);
    if (*declaredUs - *producedUs <= allowed)
        return {};
    return QCoreApplication::translate("ConversionReasons", "%1 s of %2 s; the source is damaged")
        .arg(seconds(*producedUs), seconds(*declaredUs));
}

QString listEntry(const QString& path, const QString& reason)
{
    // For example "a.avi" with reason "x" gives CR LF CR LF, "a.avi", CR LF, "x"; with no reason
    // the last line break is left out too.
    return kTwoLineEnds + path + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason);
}

QString finalMessage(const QString& unreadableFiles, const QString& unconvertedFiles, const QString& partialFiles,
                     const QString& stoppedFiles, bool stopped)
{
    QString message = stopped ? QCoreApplication::translate("ConversionRules", "Stopped.")
                              : QCoreApplication::translate("ConversionRules", "Done.");
    // Each list is set apart from what comes before it, the opening word included.
    const auto addList = [&](const QString& heading, const QString& files, const QString& after = {}) {
        // An empty list adds nothing, its heading and trailing text included.
        if (!files.isEmpty())
            message += kTwoLineEnds + heading + files + after;
    };
    // Only the unreadable list carries a trailing note, set apart by its own empty line.
    addList(QCoreApplication::translate("ConversionRules", "Could not read bitrate in files: "), unreadableFiles,
            kTwoLineEnds
                + QCoreApplication::translate("ConversionRules",
                                              "Please check if they are common standard AVI files. Help (F1) says "
                                              "what to do about a listed file."));
    addList(QCoreApplication::translate("ConversionRules", "Could not convert files: "), unconvertedFiles);
    addList(
        QCoreApplication::translate("ConversionRules", "Converted only in part (their MP4 files are shorter than the sources): "),
        partialFiles);
    addList(QCoreApplication::translate("ConversionRules", "Not converted because of the stop: "), stoppedFiles);
    return message;
}

QString countsLine(int converted, int partial, int skipped, int notConverted, const QString& folder, bool severalFolders)
{
    const QLocale locale;
    QString line = QCoreApplication::translate("ConversionRules", "Converted: %1. In part: %2. Not converted: %3.")
                       .arg(locale.toString(converted), locale.toString(partial), locale.toString(notConverted));
    if (skipped > 0)
        line += QLatin1Char(' ')
            + QCoreApplication::translate("ConversionRules", "Skipped as converted before: %1.").arg(locale.toString(skipped));
    // A named folder wins over severalFolders; with neither, the line says nothing about where the
    // files are.
    if (!folder.isEmpty())
        line += QLatin1Char(' ') + QCoreApplication::translate("ConversionRules", "The MP4 files are in %1").arg(folder);
    else if (severalFolders)
        line += QLatin1Char(' ') + QCoreApplication::translate("ConversionRules", "The MP4 files are beside their sources.");
    return line;
}

} // namespace ConversionRules
