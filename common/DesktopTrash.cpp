#include "common/DesktopTrash.h"

#include "common/Paths.h"
#include "common/UniqueFd.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DesktopTrash {
namespace {

// Names a trash may give before it counts as full of this name; far more than anyone trashes.
constexpr int kMostNumbers = 10000;

QString shown(const QByteArray& nativePath) { return QFile::decodeName(nativePath); }

Failure refusal(const QString& description) { return Failure(Failure::PathFileAccess, description); }

// A trash on a file system, opened: what is trashed goes into files, its record into info.
struct Trash {
    UniqueFd files;
    UniqueFd info;
    QByteArray folder; // for the user's messages
    QByteArray top;    // the file system's top folder for a trash there; empty for the home trash
};

// Opens name below at as a folder of this user's that no link leads to, making it first (0700)
// when it is not there. A trash anyone else could write to, or one that is no folder, is not used:
// what is put there would not be the user's alone, or could be sent elsewhere.
Expected<UniqueFd> ownFolder(int at, const QByteArray& name, const QByteArray& path, bool privateOnly)
{
    if (::mkdirat(at, name.constData(), 0700) != 0 && errno != EEXIST)
        return Failure::fromErrno(
            errno, QCoreApplication::translate("DesktopTrash", "The trash folder %1 cannot be made").arg(shown(path)));
    UniqueFd folder(::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder.isOpen() && (errno == ELOOP || errno == ENOTDIR))
        return refusal(
            QCoreApplication::translate("DesktopTrash", "%1 is a link or no folder, so it is no trash to use").arg(shown(path)));
    if (!folder.isOpen() || ::fstat(folder.get(), &info) != 0)
        return Failure::fromErrno(
            errno, QCoreApplication::translate("DesktopTrash", "The trash folder %1 cannot be opened").arg(shown(path)));
    if (info.st_uid != ::geteuid() || (privateOnly && (info.st_mode & 077) != 0))
        return refusal(
            QCoreApplication::translate("DesktopTrash", "The trash folder %1 is not this user's alone, so it is not used")
                .arg(shown(path)));
    return folder;
}

Expected<Trash> openTrash(UniqueFd folder, const QByteArray& path, const QByteArray& top)
{
    Trash trash;
    Expected<UniqueFd> files = ownFolder(folder.get(), "files", path + "/files", false);
    if (!files)
        return files.failure();
    Expected<UniqueFd> info = ownFolder(folder.get(), "info", path + "/info", false);
    if (!info)
        return info.failure();
    trash.files = std::move(*files);
    trash.info = std::move(*info);
    trash.folder = path;
    trash.top = top;
    return trash;
}

QByteArray dataHome()
{
    const QByteArray given = qgetenv("XDG_DATA_HOME");
    if (given.startsWith('/'))
        return given;
    return qgetenv("HOME") + "/.local/share";
}

// The folder at the top of the file system that holds folder: the last one up before the device
// changes (a mount point), or "/".
QByteArray topOf(const QByteArray& folder, dev_t device)
{
    QByteArray top = folder;
    while (top.size() > 1) {
        const qsizetype slash = top.lastIndexOf('/');
        const QByteArray up = slash <= 0 ? QByteArray("/") : top.left(slash);
        struct stat info {};
        if (::stat(up.constData(), &info) != 0 || info.st_dev != device)
            break;
        top = up;
    }
    return top;
}

// The trash of the file system with device, for a file in folder (a real path).
Expected<Trash> trashFor(const QByteArray& folder, dev_t device)
{
    const QByteArray home = dataHome();
    struct stat homeInfo {};
    // A new account may not have its data folder yet; the home trash is made there as needed.
    if (::stat(home.constData(), &homeInfo) != 0 && errno == ENOENT && home != "/.local/share"
        && QDir().mkpath(QFile::decodeName(home)))
        ::stat(home.constData(), &homeInfo);
    if (homeInfo.st_ino != 0 && homeInfo.st_dev == device) {
        const UniqueFd homeFolder(::open(home.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        Expected<UniqueFd> trash = ownFolder(homeFolder.get(), "Trash", home + "/Trash", false);
        if (!trash)
            return trash.failure();
        return openTrash(std::move(*trash), home + "/Trash", {});
    }
    const QByteArray top = topOf(folder, device);
    const UniqueFd topFolder(::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFolder.isOpen())
        return Failure::fromErrno(errno, shown(top));
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(::geteuid());
    // The administrator's shared trash counts only as a sticky folder, no link: in any other,
    // anyone could take away or swap what another user put there.
    struct stat shared {};
    if (::fstatat(topFolder.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode)
        && (shared.st_mode & S_ISVTX) != 0) {
        const UniqueFd sharedFolder(::openat(topFolder.get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (Expected<UniqueFd> own = ownFolder(sharedFolder.get(), uid, base + "/.Trash/" + uid, false)) {
            if (Expected<Trash> trash = openTrash(std::move(*own), base + "/.Trash/" + uid, top))
                return trash;
        }
    }
    const QByteArray name = ".Trash-" + uid;
    Expected<UniqueFd> own = ownFolder(topFolder.get(), name, base + '/' + name, true);
    if (!own)
        return own.failure();
    return openTrash(std::move(*own), base + '/' + name, top);
}

QByteArray trashInfo(const QByteArray& folder, const QByteArray& name, const QByteArray& top)
{
    QByteArray path = (folder == "/" ? QByteArray() : folder) + '/' + name;
    // Relative to the top of its own file system, as file managers write it for such disks: the record
    // still holds when the disk is mounted elsewhere.
    if (!top.isEmpty())
        path = path.mid(top == "/" ? 1 : top.size() + 1);
    const QByteArray date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    return "[Trash Info]\nPath=" + path.toPercentEncoding("/") + "\nDeletionDate=" + date + '\n';
}

bool writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t now = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            return false;
        written += now;
    }
    return true;
}

// The one rename that moves the file; never onto a file the trash holds already.
int moveInto(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to)
{
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // A file system that cannot promise that: only into a name that is free.
    if (errno == EINVAL) {
        struct stat there {};
        if (::fstatat(toFolder, to.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0)
            return EEXIST;
        if (::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0)
            return 0;
    }
    return errno;
}

} // namespace

QString trashName(const QString& fileName, int number)
{
    if (number <= 1)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0)
        return fileName + u'.' + QString::number(number);
    return fileName.left(dot) + u'.' + QString::number(number) + fileName.mid(dot);
}

Expected<QString> moveToTrash(const QString& path, const std::optional<FileIdentity>& expected)
{
    const QByteArray native = Paths::nativePath(path);
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray name = native.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return refusal(QCoreApplication::translate("DesktopTrash", "%1 names no file").arg(path));
    // The folder by its real path, so that the record names where the file is whatever links led
    // there; the file itself is never reached through a link.
    char real[PATH_MAX];
    const QByteArray given = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    if (!::realpath(given.constData(), real))
        return Failure::fromErrno(errno, path);
    const QByteArray folderPath(real);
    const UniqueFd folder(::open(real, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat file {};
    if (!folder.isOpen() || ::fstatat(folder.get(), name.constData(), &file, AT_SYMLINK_NOFOLLOW) != 0)
        return Failure::fromErrno(errno, path);
    if (!S_ISREG(file.st_mode))
        return refusal(QCoreApplication::translate("DesktopTrash", "%1 is a link or no regular file").arg(path));

    Expected<Trash> trash = trashFor(folderPath, file.st_dev);
    if (!trash)
        return refusal(QCoreApplication::translate("DesktopTrash", "There is no usable trash on its file system: %1")
                           .arg(trash.failure().description()));
    struct stat filesInfo {};
    if (::fstat(trash->files.get(), &filesInfo) != 0 || filesInfo.st_dev != file.st_dev)
        return refusal(QCoreApplication::translate("DesktopTrash",
                                                   "The trash %1 is on another file system, and the file is never copied there")
                           .arg(shown(trash->folder)));

    const QString fileName = shown(name);
    for (int number = 1; number <= kMostNumbers; ++number) {
        const QByteArray trashed = Paths::nativePath(trashName(fileName, number));
        const QByteArray record = trashed + ".trashinfo";
        // The record comes first and claims the name: another program trashing a file of the same
        // name at the same moment takes the next one.
        UniqueFd info(
            ::openat(trash->info.get(), record.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!info.isOpen() && errno == EEXIST)
            continue;
        if (!info.isOpen())
            return Failure::fromErrno(errno,
                                      QCoreApplication::translate("DesktopTrash", "Its record in the trash cannot be written"));
        const auto dropRecord = [&] { ::unlinkat(trash->info.get(), record.constData(), 0); };
        if (!writeAll(info.get(), trashInfo(folderPath, name, trash->top)) || ::fsync(info.get()) != 0) {
            const int error = errno;
            dropRecord();
            return Failure::fromErrno(error,
                                      QCoreApplication::translate("DesktopTrash", "Its record in the trash cannot be written"));
        }
        info.reset();
        const int moved = moveInto(folder.get(), name, trash->files.get(), trashed);
        if (moved == EEXIST) {
            dropRecord();
            continue;
        }
        if (moved != 0) {
            dropRecord();
            if (moved == EXDEV)
                return refusal(QCoreApplication::translate(
                                   "DesktopTrash", "The trash %1 is on another file system, and the file is never copied there")
                                   .arg(shown(trash->folder)));
            return Failure::fromErrno(moved, QCoreApplication::translate("DesktopTrash", "It cannot be moved to the trash"));
        }
        struct stat now {};
        if (expected
            && (::fstatat(trash->files.get(), trashed.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0
                || !(FileIdentity::of(now) == *expected))) {
            // Another file was put under its name since it was checked: that one is not ours to
            // trash, so it goes back, and its record with it.
            if (moveInto(trash->files.get(), trashed, folder.get(), name) == 0)
                dropRecord();
            return refusal(QCoreApplication::translate("DesktopTrash", "It was changed after it was checked"));
        }
        return shown(trash->folder + "/files/" + trashed);
    }
    return refusal(
        QCoreApplication::translate("DesktopTrash", "The trash %1 holds too many files of this name").arg(shown(trash->folder)));
}

} // namespace DesktopTrash
