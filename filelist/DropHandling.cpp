#include "filelist/DropHandling.h"

#include "common/ErrorReport.h"
#include "filelist/FileRows.h"
#include "filelist/FolderFiles.h"
#include "filelist/FolderTreeAdd.h"

#include <QMimeData>
#include <QUrl>

namespace DropHandling {

QStringList DroppedFilePaths(const QMimeData& data)
{
    QStringList paths;
    if (!data.hasUrls())
        return paths;
    const QList<QUrl> urls = data.urls();
    for (const QUrl& url : urls) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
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
