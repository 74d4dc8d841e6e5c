#include "filelist/FolderFiles.h"

#include "common/Failure.h"
#include "common/MainPaths.h"
#include "filelist/DirectoryEntries.h"
#include "filelist/NameRules.h"

#include <QByteArrayView>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AddFolder {
namespace {

bool nameIsHidden(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == u'/')
        --end;
    const qsizetype start = path.lastIndexOf(u'/', end - 1) + 1;
    return end > start && path[start] == u'.';
}

} // namespace

std::optional<PathFacts> InspectPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray native = Main::NativePath(path);
    struct stat own {};
    if (::lstat(native.constData(), &own) != 0)
        return std::nullopt;
    struct stat target = own;
    const bool link = S_ISLNK(own.st_mode);
    if (link && ::stat(native.constData(), &target) != 0)
        return std::nullopt;

    PathFacts facts;
    facts.isFolder = S_ISDIR(target.st_mode);
    facts.device = target.st_dev;
    facts.inode = target.st_ino;
    if (facts.isFolder)
        facts.attributes |= Directory;
    else if (S_ISREG(target.st_mode))
        facts.attributes |= Archive;
    if (link)
        facts.attributes |= ReparsePoint;
    if (nameIsHidden(path))
        facts.attributes |= Hidden;
    return facts;
}

int FileAttributes(const QString& path)
{
    const std::optional<PathFacts> facts = InspectPath(path);
    if (!facts)
        throw Failure(Failure::FileNotFound, QStringLiteral("File not found: ") + path);
    return facts->attributes;
}

bool FileIsAccessible(const QString& path)
{
    if (path.isEmpty())
        return false;
    const int fd = ::open(Main::NativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

QStringList GetFilesInFolder(QString folder, const QString& pattern)
{
    if (!folder.endsWith(u'/'))
        folder.append(u'/');
    DirectoryEntries entries(folder);
    if (!entries.isOpen()) {
        // Like a directory search on a folder that is gone or closed to us: nothing found.
        const int error = entries.openError();
        if (error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM)
            return {};
        throw Failure::fromErrno(error, folder);
    }
    QStringList names;
    while (entries.next()) {
        const QByteArrayView raw(entries.name());
        if (!raw.isValidUtf8())
            continue;
        const QString name = QString::fromUtf8(raw);
        if (!MatchesWildcard(name, pattern))
            continue;
        if (entries.kind() != DirectoryEntries::Kind::RegularFile || !entries.opensAsRegularFile())
            continue;
        names.append(name);
    }
    std::sort(names.begin(), names.end(), NtfsNameLess);
    return names;
}

} // namespace AddFolder
