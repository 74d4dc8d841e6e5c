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

QString LocalPathOf(const QUrl& url)
{
    // toLocalFile() would turn a name that is not UTF-8 into replacement characters, so the
    // percent-encoded bytes are decoded here, exactly.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return NativeNames::Decode(bytes);
}

} // namespace

QStringList DroppedFilePaths(const QMimeData& data)
{
    QStringList paths;
    if (!data.hasUrls())
        return paths;
    const QList<QUrl> urls = data.urls();
    for (const QUrl& url : urls) {
        const QString path = url.isLocalFile() ? LocalPathOf(url) : QString();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

bool OffersFileList(const QMimeData& data) { return !DroppedFilePaths(data).isEmpty(); }

void AddDroppedItems(FileRows& rows, const QStringList& paths)
{
    ReportingProcedure procedure(LocationText(QStringLiteral("Form1"), QStringLiteral("ListView1_OLEDragDrop")));
    for (const QString& path : paths) {
        const std::optional<AddFolder::PathFacts> facts = AddFolder::InspectPath(path);
        if (!facts)
            continue;
        if (facts->isFolder)
            AddFolder::AddFolderTreeFiles(path, QStringLiteral("*.*"), rows, procedure);
        else
            rows.AddFileRow(path);
    }
}

} // namespace DropHandling
