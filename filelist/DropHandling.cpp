/*
 * Turns dragged data into local paths and adds them to the file list. droppedFilePaths keeps only
 * file URLs and decodes their raw bytes. offersFileList asks the same question while a drag is
 * still under way. addDroppedItems looks at each path once, walks folders into rows, adds other
 * items directly, and runs all of it under one reporting procedure.
 */
#include "filelist/DropHandling.h"

#include "common/ErrorReport.h"
#include "common/NativeNames.h"
#include "filelist/FileRows.h"
#include "filelist/FolderFiles.h"
#include "filelist/FolderTreeAdd.h"

#include <QMimeData>
#include <QUrl>

namespace DropHandling {
namespace {

// Example: a URL path "/a%20b" decodes to the bytes "/a b", and NativeNames::decode turns those
// bytes into the row text.
QString localPathOf(const QUrl& url)
{
    // toLocalFile() would turn a name that is not UTF-8 into replacement characters, so the
    // percent-encoded bytes are decoded here, exactly.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return NativeNames::decode(bytes);
}

} // namespace

QStringList droppedFilePaths(const QMimeData& data)
{
    QStringList paths;
    if (!data.hasUrls())
        return paths;
    const QList<QUrl> urls = data.urls();
    for (const QUrl& url : urls) {
        // A URL that is not a local file gives an empty path. That path is dropped, as is any file
        // URL whose path decodes to nothing.
        const QString path = url.isLocalFile() ? localPathOf(url) : QString();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

bool offersFileList(const QMimeData& data) { return !droppedFilePaths(data).isEmpty(); }

void addDroppedItems(FileRows& rows, const QStringList& paths)
{
    ReportingProcedure procedure(Procedure::DropFiles);
    for (const QString& path : paths) {
        const std::optional<FolderWalk::PathFacts> facts = FolderWalk::inspectPath(path);
        if (!facts)
            continue;
        if (facts->isFolder)
            FolderWalk::addFolderTreeFiles(path, QStringLiteral("*.*"), rows, procedure);
        else
            rows.addRow(path);
    }
}

} // namespace DropHandling
