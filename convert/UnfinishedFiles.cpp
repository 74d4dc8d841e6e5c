#include "convert/UnfinishedFiles.h"

#include "common/Paths.h"
#include "common/ProcessWideSet.h"
#include "common/SystemCalls.h"
#include "common/UniqueFd.h"

#include <QMutex>
#include <QSet>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace UnfinishedFiles {
namespace {

// The unfinished files of this process, which an exit handler may remove.
ProcessWideSet<QByteArray>& listed()
{
    static auto* const files = new ProcessWideSet<QByteArray>;
    return *files;
}
// Set under listed().lock once the program's end has begun: nothing is published after that.
bool g_publishingStopped = false;

// The folders already looked through: by path, and by device and inode, as a removed folder's
// inode may be given to a new one.
using FolderIdentity = std::tuple<QByteArray, dev_t, ino_t>;
std::set<FolderIdentity>& sweptFolders()
{
    static std::set<FolderIdentity> folders;
    return folders;
}

QByteArray sanitizedHostName()
{
    // A host name may hold dots and, set by hand, anything at all; a name part of ours holds
    // neither, so the random part and the pid can be read back from the right unmistakably.
    QByteArray host = QSysInfo::machineHostName().toUtf8().left(64);
    for (char& c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            c = '-';
    return host.isEmpty() ? QByteArrayLiteral("localhost") : host;
}

const QByteArray& hostPart()
{
    static const QByteArray host = sanitizedHostName();
    return host;
}

bool isDigits(const QByteArray& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The pid of a part "<host>-<pid>-<random>" of this host, or 0 for another host's or no such part.
pid_t pidOfThisHost(const QByteArray& ownerPart)
{
    const qsizetype randomDash = ownerPart.lastIndexOf('-');
    if (randomDash <= 0)
        return 0;
    const qsizetype pidDash = ownerPart.lastIndexOf('-', randomDash - 1);
    if (pidDash <= 0 || ownerPart.left(pidDash) != hostPart())
        return 0;
    const QByteArray pid = ownerPart.mid(pidDash + 1, randomDash - pidDash - 1);
    bool ok = false;
    const int value = pid.toInt(&ok);
    return isDigits(pid) && ok && value > 0 ? pid_t(value) : 0;
}

bool isGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the name in the folder still leads to the open file fd, and not through a link.
bool nameLeadsTo(int folderFd, const char* name, int fd)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named);
}

// Takes the lock on a file just created as name. A sweeper may have opened it in between: while
// it holds the lock, or once it has removed the file, the file is no longer ours to use.
bool hold(int folderFd, const char* name, int fd)
{
    // A file system that cannot lock at all refuses a sweeper's lock too, so nothing there is
    // ever removed as abandoned; the file is used unlocked.
    if (retryOnInterrupt([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0 && errno == EWOULDBLOCK)
        return false;
    // Both the link count and the name: a network file system may answer the one from its cache.
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_nlink > 0 && nameLeadsTo(folderFd, name, fd);
}

// Removes name when it is a regular file of this user that nobody holds: its lock can be had at
// once. The name is checked again under the lock, so what goes is the file that was found free,
// not one a live run put there since.
void removeIfUnheld(int folderFd, const char* name)
{
    struct stat found {};
    if (::fstatat(folderFd, name, &found, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(found.st_mode) || found.st_uid != ::geteuid())
        return;
    // Never through a link, and never waiting: not on a lease, nor on a lock.
    const UniqueFd file(::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file.isOpen() || ::fstat(file.get(), &opened) != 0 || !sameFile(found, opened))
        return;
    if (retryOnInterrupt([&] { return ::flock(file.get(), LOCK_EX | LOCK_NB); }) != 0)
        return;
    if (nameLeadsTo(folderFd, name, file.get()))
        ::unlinkat(folderFd, name, 0);
}

bool firstLookThrough(const QByteArray& folderPath, int folderFd)
{
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0)
        return false;
    const QMutexLocker locker(&listed().lock);
    const FolderIdentity key{folderPath, folder.st_dev, folder.st_ino};
    return sweptFolders().insert(key).second;
}

} // namespace

void add(const QByteArray& path)
{
    const QMutexLocker locker(&listed().lock);
    // A worker that made its file as the program was ending removes it at once: nothing after
    // removeAll would.
    if (listed().ended) {
        ::unlink(path.constData());
        return;
    }
    listed().items.insert(path);
}

void forget(const QByteArray& path)
{
    const QMutexLocker locker(&listed().lock);
    listed().items.remove(path);
}

void removeAll()
{
    const QMutexLocker locker(&listed().lock);
    for (const QByteArray& path : std::as_const(listed().items))
        ::unlink(path.constData());
    listed().items.clear();
    listed().ended = true;
}

void stopPublishing()
{
    const QMutexLocker locker(&listed().lock);
    g_publishingStopped = true;
}

int publish(const std::function<int()>& rename)
{
    const QMutexLocker locker(&listed().lock);
    if (g_publishingStopped) {
        errno = ECANCELED;
        return -1;
    }
    return rename();
}

QByteArray ownerTag() { return hostPart() + '-' + QByteArray::number(qint64(::getpid())); }

int createHeld(int folderFd, const std::function<QString(const QString& randomPart)>& nameFor, mode_t mode, QString* name,
               const std::function<QByteArray(const QString& name)>& pathOf, const std::function<QString()>& randomPart)
{
    // As many tries as createExclusively gives a name in the way; each lost one means a sweeper.
    for (int attempt = 0; attempt < 100; ++attempt) {
        UniqueFd file;
        QByteArray path;
        {
            // Made and listed as one step: a file made just before the end and listed after
            // removeAll would be left behind.
            const QMutexLocker locker(&listed().lock);
            if (listed().ended) {
                errno = ECANCELED;
                return -1;
            }
            file.reset(createExclusively(folderFd, nameFor, mode, name, randomPart));
            if (!file.isOpen())
                return -1;
            path = pathOf(*name);
            listed().items.insert(path);
        }
        const QByteArray native = Paths::nativePath(*name);
        if (hold(folderFd, native.constData(), file.get()))
            return file.release();
        // Still under its name, the file is gone with us rather than left to a sweeper that may
        // have been stopped half way.
        if (nameLeadsTo(folderFd, native.constData(), file.get()))
            ::unlinkat(folderFd, native.constData(), 0);
        forget(path);
    }
    errno = EEXIST;
    return -1;
}

void removeLeftovers(const QByteArray& folderPath, int folderFd,
                     const std::function<QByteArray(const QByteArray& name)>& ownerPartOf)
{
    if (!firstLookThrough(folderPath, folderFd))
        return;
    // A listing of its own, so the caller's descriptor keeps its offset and stays open.
    const int listingFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listingFd < 0)
        return;
    DIR* listing = ::fdopendir(listingFd);
    if (!listing) {
        ::close(listingFd);
        return;
    }
    // The lock alone proves a file abandoned; the host and the pid only choose what is worth
    // trying. A maker of this host whose pid we still see may be a run that holds no lock (an
    // older version of this program), so its files stay; another host's files stay too, as a
    // network file system's locks may not reach from there.
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        const pid_t pid = pidOfThisHost(ownerPartOf(name));
        if (pid != 0 && isGone(pid))
            removeIfUnheld(folderFd, name.constData());
    }
    ::closedir(listing);
}

} // namespace UnfinishedFiles
