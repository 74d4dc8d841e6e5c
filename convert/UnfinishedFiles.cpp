#include "convert/UnfinishedFiles.h"

#include "common/ProcessWideSet.h"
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

void Add(const QByteArray& path)
{
    const QMutexLocker locker(&listed().lock);
    listed().items.insert(path);
}

void Forget(const QByteArray& path)
{
    const QMutexLocker locker(&listed().lock);
    listed().items.remove(path);
}

void RemoveAll()
{
    const QMutexLocker locker(&listed().lock);
    for (const QByteArray& path : std::as_const(listed().items))
        ::unlink(path.constData());
    listed().items.clear();
}

QByteArray OwnerTag() { return hostPart() + '-' + QByteArray::number(qint64(::getpid())); }

void RemoveLeftovers(const QByteArray& folderPath, int folderFd,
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
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        const pid_t pid = pidOfThisHost(ownerPartOf(name));
        if (pid == 0 || !isGone(pid))
            continue;
        struct stat info {};
        if (::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
            && info.st_uid == ::geteuid())
            ::unlinkat(folderFd, name.constData(), 0);
    }
    ::closedir(listing);
}

} // namespace UnfinishedFiles
