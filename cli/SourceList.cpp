#include "cli/SourceList.h"

#include "cli/CommandLine.h"
#include "cli/OutputLayout.h"
#include "common/Paths.h"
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
    void addRow(const QString& path) override
    {
        if (!m_taken.contains(path)) {
            m_taken.insert(path);
            paths.append(path);
        }
    }
    bool contains(const QString& path) const override { return m_taken.contains(path); }

private:
    QSet<QString> m_taken;
};

bool isFolder(const QString& path)
{
    struct stat info {};
    return ::stat(Paths::nativePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

ExpandedSources expandSources(const QStringList& paths, const FailureSink& onFailure, const FolderWalk::WalkControl& control)
{
    CollectedRows rows;
    ExpandedSources expanded;
    ReportingProcedure procedure(Procedure::ConvertFromCommandLine, onFailure);
    const QString current = CommandLine::currentFolder();
    for (const QString& given : paths) {
        const QString path = CommandLine::absolutePath(given, current);
        if (path.isEmpty() || !isFolder(path)) {
            // Whatever it is (missing, a FIFO, not a video), it gets its report line with the reason.
            const qsizetype before = rows.paths.size();
            rows.addRow(path.isEmpty() ? given : path);
            if (rows.paths.size() > before)
                expanded.subfolders.append(QString());
            continue;
        }
        const qsizetype before = rows.paths.size();
        const bool walked = FolderWalk::addFolderTreeFiles(path, QStringLiteral("*.avi"), rows, procedure, control);
        for (qsizetype i = before; i < rows.paths.size(); ++i)
            expanded.subfolders.append(OutputLayout::mirroredSubfolder(given, path, rows.paths.at(i)));
        if (!walked) {
            expanded.stopped = true;
            break;
        }
    }
    expanded.paths = rows.paths;
    return expanded;
}
