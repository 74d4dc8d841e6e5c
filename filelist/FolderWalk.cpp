#include "filelist/FolderWalk.h"

#include "common/ErrorReport.h"
#include "common/EventYield.h"
#include "common/Failure.h"
#include "common/Paths.h"
#include "common/UniqueFd.h"
#include "filelist/FolderFiles.h"
#include "filelist/NameRules.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace FolderWalk {
namespace {

// The parent folder of the subfolders being looked at, kept open: the subfolders of one parent
// follow each other in a level, so each is opened by its name inside the parent instead of by its
// whole path.
class OpenParent {
public:
    // A descriptor for the folder, or -1 when it cannot be opened (the whole path is used then).
    int fdFor(const QString& folder)
    {
        if (folder != m_path) {
            m_fd.reset();
            m_path = folder;
            m_fd.reset(::open(Paths::nativePath(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
        return m_fd.get();
    }

private:
    QString m_path;
    UniqueFd m_fd;
};

// One walk. The levels are taken one after the other, each folder of a level in list order, so
// the folders are looked at in the order of the list they end up in.
class FolderTreeWalk {
public:
    FolderTreeWalk(const QString& pattern, const FolderVisit& visit, const WalkControl& control)
        : m_pattern(pattern), m_visit(visit), m_control(control)
    {}
    // False when the caller stopped it.
    bool run(QStringList& folders, bool recurse);

private:
    // Looks at one entry: lists its subfolders into next and makes its directory search. False
    // when the entry leaves the list.
    bool examine(const QString& entry, bool callersEntry, bool listSubfolders, QStringList& next);
    bool keep(const QString& entry, const FolderReading& reading)
    {
        if (m_visit)
            m_visit(entry, reading);
        return true;
    }
    bool stopRequested() const { return m_control.stopRequested && m_control.stopRequested(); }
    void tellUnreadable(const QString& entry, int error) const;

    QString m_pattern;
    FolderVisit m_visit;
    WalkControl m_control;
    OpenParent m_parent;
    ReportingProcedure m_standard{Procedure::LookThroughSubfolders};
    QSet<QPair<quint64, quint64>> m_reached;
};

bool FolderTreeWalk::run(QStringList& folders, bool recurse)
{
    QStringList result;
    QStringList level = folders;
    bool callersLevel = true;
    while (!level.isEmpty()) {
        QStringList next;
        const bool listSubfolders = callersLevel || recurse;
        for (const QString& entry : std::as_const(level)) {
            if (stopRequested()) {
                folders = result;
                return false;
            }
            m_standard.step(SubfolderSteps::ExamineFolder, [&] {
                if (examine(entry, callersLevel, listSubfolders, next))
                    result.append(entry);
            });
        }
        level = next;
        callersLevel = false;
    }
    folders = result;
    return true;
}

void FolderTreeWalk::tellUnreadable(const QString& entry, int error) const
{
    if (!m_control.unreadableFolder)
        return;
    // The folder as a user would name it: one separator between names, none at the end.
    QString folder = entry.contains(QLatin1String("//")) ? Paths::collapseSeparators(entry) : entry;
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    m_control.unreadableFolder(folder, QString::fromLocal8Bit(std::strerror(error)));
}

bool FolderTreeWalk::examine(const QString& entry, bool callersEntry, bool listSubfolders, QStringList& next)
{
    // A subfolder's entry is its parent's entry, its name and "/".
    const qsizetype nameStart = entry.lastIndexOf(u'/', entry.size() - 2) + 1;
    const int parentFd = callersEntry ? -1 : m_parent.fdFor(entry.left(nameStart));
    FolderReading reading(entry, parentFd, Paths::nativePath(entry.mid(nameStart, entry.size() - nameStart - 1)));
    if (!reading.isOpen()) {
        const int error = reading.openError();
        // Closed to us: its subfolders cannot be listed, so it leaves the list.
        if (error == EACCES || error == EPERM) {
            tellUnreadable(entry, error);
            return false;
        }
        // Gone, or no folder: a subfolder is left out; the caller's own entry stays, holding nothing.
        if (error == ENOENT || error == ENOTDIR || error == ELOOP)
            return callersEntry && keep(entry, reading);
        // Anything else gives up listing it; its search reports the failure.
        return keep(entry, reading);
    }
    const QPair<quint64, quint64> identity(reading.device(), reading.inode());
    if (m_reached.contains(identity))
        return false;
    m_reached.insert(identity);

    EventYield::processEventsCoalesced();
    // Every depth is walked, as find(1) walks it: paths here have no length limit of their own.
    // (The walk would leave out folders that are both hidden and system; no folder is one here.)
    const bool lookInside = listSubfolders;
    QStringList names;
    // A folder that fails while being read keeps the subfolders read so far; its search tells
    // the failure.
    (void)reading.read(m_pattern, lookInside ? &names : nullptr);
    std::sort(names.begin(), names.end(), ntfsNameLess);
    for (const QString& name : std::as_const(names)) {
        EventYield::processEventsCoalesced();
        next.append(entry + name + u'/');
    }
    return keep(entry, reading);
}

} // namespace

bool isRootFolder(const QString& entry)
{
    return !entry.isEmpty() && std::all_of(entry.begin(), entry.end(), [](QChar c) { return c == u'/'; });
}

bool walkFolderTree(QStringList& folders, bool recurse, const QString& pattern, const FolderVisit& visit,
                    const WalkControl& control)
{
    FolderTreeWalk walk(pattern, visit, control);
    return walk.run(folders, recurse);
}

} // namespace FolderWalk
