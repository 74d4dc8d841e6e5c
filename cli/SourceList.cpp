#include "cli/SourceList.h"

#include "cli/CommandLine.h"
#include "cli/OutputLayout.h"
#include "common/MainPaths.h"
#include "filelist/FileRows.h"
#include "filelist/FolderTreeAdd.h"

#include <sys/stat.h>

namespace {

class CollectedRows final : public FileRows {
public:
    QStringList paths;
    int rowCount() const override { return int(paths.size()); }
    QString rowText(int position) const override { return paths.value(position - 1); }
    void AddFileRow(const QString& path) override { paths.append(path); }
    bool ListContains(const QString& path) const override { return paths.contains(path); }
};

bool isFolder(const QString& path)
{
    struct stat info {};
    return ::stat(Main::NativePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

ExpandedSources ExpandSources(const QStringList& paths, const FailureSink& onFailure, const AddFolder::WalkControl& control)
{
    CollectedRows rows;
    ExpandedSources expanded;
    ReportingProcedure procedure(LocationText(QStringLiteral("Main"), QStringLiteral("Convert")), onFailure);
    const QString current = CommandLine::CurrentFolder();
    for (const QString& given : paths) {
        const QString path = CommandLine::AbsolutePath(given, current);
        if (path.isEmpty() || !isFolder(path)) {
            // Whatever it is (missing, a FIFO, not a video), it gets its report line with the reason.
            rows.AddFileRow(path.isEmpty() ? given : path);
            expanded.subfolders.append(QString());
            continue;
        }
        const qsizetype before = rows.paths.size();
        const bool walked = AddFolder::AddFolderTreeFiles(path, QStringLiteral("*.avi"), rows, procedure, control);
        for (qsizetype i = before; i < rows.paths.size(); ++i)
            expanded.subfolders.append(OutputLayout::MirroredSubfolder(given, path, rows.paths.at(i)));
        if (!walked) {
            expanded.stopped = true;
            break;
        }
    }
    expanded.paths = rows.paths;
    return expanded;
}
