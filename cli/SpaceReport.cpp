/*
 * Turns the size estimate and the free space of each target file system into the English sentences
 * the command line prints, with sizes in SI units and one decimal.
 */
#include "cli/SpaceReport.h"

#include <QLocale>
#include <QStringList>

namespace SpaceReport {
namespace {

QString sizeText(qint64 bytes) { return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); }

} // namespace

QString sizesSentence(const ListSummary& summary)
{
    QString sentence = QStringLiteral("the MP4 files need about %1").arg(sizeText(summary.mp4Bytes));
    QStringList free;
    for (const FileSystemSpace& space : summary.spaces) {
        // A file system whose free space is unknown is left out, rather than shown as zero.
        if (space.freeBytes)
            free.append(QStringLiteral("%1 free in %2").arg(sizeText(*space.freeBytes), space.folder));
    }
    if (!free.isEmpty())
        sentence += QStringLiteral("; ") + free.join(QStringLiteral(", "));
    return sentence;
}

QString shortageSentence(const ListSummary& summary)
{
    const QList<FileSystemSpace> shortSpaces = FreeSpace::shortOf(summary.spaces);
    if (shortSpaces.isEmpty())
        return {};
    // With one file system the total need is set against its free space; with several, each short
    // one is named with its own share of the need.
    if (summary.spaces.size() == 1)
        return QStringLiteral("the MP4 files need about %1, but %2 has %3 free")
            .arg(sizeText(summary.mp4Bytes), shortSpaces[0].folder, sizeText(*shortSpaces[0].freeBytes));
    QStringList parts;
    for (const FileSystemSpace& space : shortSpaces)
        parts.append(QStringLiteral("about %1 in %2, which has %3 free")
                         .arg(sizeText(space.neededBytes), space.folder, sizeText(*space.freeBytes)));
    return QStringLiteral("the MP4 files do not fit: ") + parts.join(QStringLiteral("; "));
}

} // namespace SpaceReport
