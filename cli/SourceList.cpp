#include "cli/SourceList.h"

#include "cli/CommandLine.h"
#include "cli/OutputLayout.h"
#include "common/MainPaths.h"
#include "filelist/FileRows.h"
#include "filelist/FolderTreeAdd.h"

#include <QSet>
#include <sys/stat.h>

namespace {

// Each source once, however often it is named: `clipwend --convert Videos ./Videos/` or a file
// named beside its folder converts it once, under one name, with one report line.
class CollectedRows final : public FileRows {
public:
    QStringList paths;
    int rowCount() const override { return int(paths.size()); }
    QString rowText(int position) const override { return paths.value(position - 1); }
    void AddFileRow(const QString& path) override
    {
        if (!m_taken.contains(path)) {
            m_taken.insert(path);
            paths.append(path);
        }
    }
    bool ListContains(const QString& path) const override { return m_taken.contains(path); }

private:
    QSet<QString> m_taken;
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
            const qsizetype before = rows.paths.size();
            rows.AddFileRow(path.isEmpty() ? given : path);
            if (rows.paths.size() > before)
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
