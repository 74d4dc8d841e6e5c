#include "filelist/FolderWalk.h"

#include "common/ErrorReport.h"
#include "common/Failure.h"
#include "filelist/DirectoryEntries.h"
#include "filelist/EventYield.h"
#include "filelist/FolderFiles.h"
#include "filelist/NameRules.h"

#include <QByteArrayView>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <set>
#include <utility>

namespace AddFolder {
namespace {

constexpr qsizetype kMaxPath = 260;

bool qualifies(const QString& entry, const PathFacts& facts)
{
    // Whole values, not bits: only exactly hidden+system folders (with or without a link) are
    // left out, and never the root. Here no folder carries System, so every folder qualifies.
    return IsRootFolder(entry)
        || (facts.attributes != (Directory | System | Hidden)
            && facts.attributes != (ReparsePoint | Directory | System | Hidden));
}

Failure listingFailure(int error, const QString& entry)
{
    if (error == EACCES || error == EPERM)
        return {Failure::PermissionDenied, QStringLiteral("Permission denied: ") + entry};
    if (error == ENOENT || error == ENOTDIR)
        return {Failure::PathNotFound, QStringLiteral("Path not found: ") + entry};
    return Failure::fromErrno(error, entry);
}

void removeFirst(QStringList& folders, const QString& entry)
{
    const qsizetype at = folders.indexOf(entry);
    if (at >= 0)
        folders.removeAt(at);
}

// One walk: the levels share the set of folders already reached.
class SubDirectoryWalk {
public:
    void extend(QStringList& folders, bool recurse);

private:
    void appendSubfolders(const QString& entry, QStringList& subfolders);

    ReportingProcedure m_standard{LocationText(QStringLiteral("AddFolder"), QStringLiteral("GetSubDirectories2016"),
                                               QStringLiteral("Pellworth"))};
    std::set<std::pair<dev_t, ino_t>> m_reached;
};

void SubDirectoryWalk::extend(QStringList& folders, bool recurse)
{
    QStringList subfolders;

    // First pass. The skip policy applies here: a folder that cannot be listed is given up
    // without a message, and dropped from the list when it is closed to us or gone.
    const QStringList entries = folders; // the skip handler may remove from the live list
    for (const QString& entry : entries) {
        const std::optional<PathFacts> facts = InspectPath(entry);
        if (!facts || !facts->isFolder)
            continue;
        if (!m_reached.insert({facts->device, facts->inode}).second) {
            removeFirst(folders, entry);
            continue;
        }
        if (entry.size() >= kMaxPath)
            continue;
        FileListEvents::CoalescedDoEvents();
        if (!qualifies(entry, *facts))
            continue;
        try {
            appendSubfolders(entry, subfolders);
        } catch (const Failure& failure) {
            if (failure.number() == Failure::PermissionDenied || failure.number() == Failure::PathNotFound)
                removeFirst(folders, entry);
        } catch (const std::exception&) {
            // Any other failure abandons this folder only; what it gave so far stays.
        }
    }

    if (recurse && !subfolders.isEmpty())
        m_standard.step(150, [&] { extend(subfolders, true); });

    // Final pass: the levels below join the list, behind the folders already in it.
    for (const QString& entry : std::as_const(subfolders)) {
        m_standard.step(152, [&] {
            const std::optional<PathFacts> facts = InspectPath(entry);
            if (!facts || !facts->isFolder)
                return;
            FileListEvents::CoalescedDoEvents();
            if (qualifies(entry, *facts))
                folders.append(entry);
        });
    }
}

void SubDirectoryWalk::appendSubfolders(const QString& entry, QStringList& subfolders)
{
    DirectoryEntries listing(entry);
    if (!listing.isOpen())
        throw listingFailure(listing.openError(), entry);
    QStringList names;
    std::exception_ptr readFailure;
    try {
        while (listing.next()) {
            if (listing.kind() != DirectoryEntries::Kind::Folder)
                continue;
            // Bytes that are not UTF-8 decode to U+FFFD, which the name filter refuses.
            names.append(QString::fromUtf8(QByteArrayView(listing.name())));
        }
    } catch (...) {
        readFailure = std::current_exception(); // the subfolders read so far still count
    }
    std::sort(names.begin(), names.end(), NtfsNameLess);
    for (const QString& name : std::as_const(names)) {
        FileListEvents::CoalescedDoEvents();
        if (name.size() >= kMaxPath || HasUnsafeNameChars(name))
            continue;
        subfolders.append(entry + name + u'/');
    }
    if (readFailure)
        std::rethrow_exception(readFailure);
}

} // namespace

bool IsRootFolder(const QString& entry)
{
    return !entry.isEmpty() && std::all_of(entry.begin(), entry.end(), [](QChar c) { return c == u'/'; });
}

void GetSubDirectories2016(QStringList& folders, bool recurse)
{
    SubDirectoryWalk walk;
    walk.extend(folders, recurse);
}

} // namespace AddFolder
