#include "convert/TemporaryOutput.h"

#include "common/Failure.h"
#include "common/Paths.h"
#include "common/SystemCalls.h"
#include "convert/UnfinishedFiles.h"

#include <QCoreApplication>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QByteArray kSuffix = QByteArrayLiteral(".clipwend-part");

// A long final name would make the temporary one too long for the file system; its start still
// tells a user whose leftover it is, so the name is shortened, never the maker, the random part or
// the end.
QString temporaryName(QString finalName, const QString& random)
{
    const QString end = QLatin1Char('.') + QString::fromLatin1(UnfinishedFiles::ownerTag()) + QLatin1Char('-') + random
        + QString::fromLatin1(kSuffix);
    while (!finalName.isEmpty() && Paths::nativePath(QLatin1Char('.') + finalName + end).size() > NAME_MAX)
        finalName.chop(1);
    return QLatin1Char('.') + finalName + end;
}

// The maker's part of a temporary name: after its last dot, which no maker's part holds.
QByteArray ownerPartOf(const QByteArray& name)
{
    if (!name.startsWith('.') || !name.endsWith(kSuffix))
        return {};
    const QByteArray rest = name.chopped(kSuffix.size());
    return rest.mid(rest.lastIndexOf('.') + 1);
}

// The temporary name means nothing to the user; the folder does.
QString cannotWriteInto(const QString& finalPath)
{
    const qsizetype slash = finalPath.lastIndexOf(QLatin1Char('/'));
    return QCoreApplication::translate("ConversionReasons", "The MP4 file cannot be written into %1")
        .arg(slash < 0 ? QCoreApplication::translate("ConversionReasons", "the current folder") : finalPath.left(slash + 1));
}

// The folder of a final path, as its name is opened.
QString folderOf(const QString& finalPath)
{
    const qsizetype slash = finalPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : finalPath.left(slash);
}

// The final path's folder, opened by name unless the caller opened it already.
Expected<UniqueFd> openFolderOf(const QString& finalPath, UniqueFd opened)
{
    if (!opened.isOpen())
        opened.reset(::open(Paths::nativePath(folderOf(finalPath)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.isOpen())
        return Failure::fromErrno(errno, cannotWriteInto(finalPath));
    return opened;
}

// Whether this process may remove or replace other users' files in a sticky folder.
bool mayReplaceOthersFiles()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return ::geteuid() == 0;
    return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// In a folder that keeps each user's files their own (the sticky bit of /tmp and shared project
// folders), the rename cannot replace a file of another user.
bool ownedByAnotherInStickyFolder(int folderFd, const struct stat& named)
{
    struct stat folder {};
    return ::fstat(folderFd, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && named.st_uid != ::geteuid()
        && folder.st_uid != ::geteuid() && !mayReplaceOthersFiles();
}

// The rename that publishes the MP4 replaces a file or a link, but not a folder, nor another
// user's file in a sticky folder, and a pipe or device someone keeps under that name is nobody's
// old MP4: each fails before the encode rather than after it, a folder in the words the rename
// would have used.
Expected<void> checkFinalName(int folderFd, const QString& finalPath)
{
    const QByteArray name = Paths::nativePath(finalPath.mid(finalPath.lastIndexOf(QLatin1Char('/')) + 1));
    struct stat named {};
    if (::fstatat(folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    if (S_ISREG(named.st_mode) || S_ISLNK(named.st_mode)) {
        if (ownedByAnotherInStickyFolder(folderFd, named))
            return Failure(Failure::PathFileAccess,
                           QCoreApplication::translate(
                               "ConversionReasons", "%1 belongs to another user, and its folder lets only the owner replace it.")
                               .arg(finalPath));
        return {};
    }
    if (S_ISDIR(named.st_mode))
        return Failure::fromErrno(EISDIR, finalPath);
    return Failure(
        Failure::PathFileAccess,
        QCoreApplication::translate("ConversionReasons", "%1 is not a regular file, so it is not replaced.").arg(finalPath));
}

} // namespace

Expected<void> TemporaryOutput::checkWritable(const QString& finalPath, UniqueFd openedFolder)
{
    const Expected<UniqueFd> folder = openFolderOf(finalPath, std::move(openedFolder));
    if (!folder)
        return folder.failure();
    if (const Expected<void> replaceable = checkFinalName(folder->get(), finalPath); !replaceable)
        return replaceable;
    // What creating the temporary file asks of the folder, asked without creating one.
    if (::faccessat(folder->get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        return Failure::fromErrno(errno, cannotWriteInto(finalPath));
    return {};
}

Expected<TemporaryOutput> TemporaryOutput::create(const QString& finalPath, UniqueFd openedFolder)
{
    TemporaryOutput output;
    output.m_finalPath = finalPath;
    const qsizetype slash = finalPath.lastIndexOf(QLatin1Char('/'));
    const QString finalName = finalPath.mid(slash + 1);
    output.m_finalName = Paths::nativePath(finalName);

    // Everything happens relative to the folder opened once, so the file that is checked is the
    // one that is renamed, in the folder that is flushed.
    Expected<UniqueFd> folder = openFolderOf(finalPath, std::move(openedFolder));
    if (!folder)
        return folder.failure();
    output.m_folder = std::move(*folder);
    UnfinishedFiles::removeLeftovers(Paths::nativePath(folderOf(finalPath)), output.m_folder.get(), ownerPartOf);
    if (const Expected<void> replaceable = checkFinalName(output.m_folder.get(), finalPath); !replaceable)
        return replaceable.failure();

    QString name;
    const QString folderPart = slash < 0 ? QString() : finalPath.left(slash + 1);
    const int fd = UnfinishedFiles::createHeld(
        output.m_folder.get(), [&](const QString& random) { return temporaryName(finalName, random); }, 0666, &name,
        [&](const QString& made) { return Paths::nativePath(folderPart + made); });
    if (fd < 0)
        return Failure::fromErrno(errno, cannotWriteInto(finalPath));
    output.m_file.reset(fd);
    output.m_name = Paths::nativePath(name);
    output.m_path = folderPart + name;
    return output;
}

TemporaryOutput& TemporaryOutput::operator=(TemporaryOutput&& other) noexcept
{
    if (this != &other) {
        discard();
        m_finalPath = std::move(other.m_finalPath);
        m_path = std::move(other.m_path);
        m_name = std::move(other.m_name);
        m_finalName = std::move(other.m_finalName);
        m_folder = std::move(other.m_folder);
        m_file = std::move(other.m_file);
    }
    return *this;
}

TemporaryOutput::~TemporaryOutput() { discard(); }

Mp4Check::Mp4State TemporaryOutput::state() const { return Mp4Check::stateOf(m_file.get()); }

std::optional<qint64> TemporaryOutput::durationUs() const { return Mp4Check::durationUs(m_file.get()); }

Expected<void> TemporaryOutput::publish(const std::optional<FileTimes>& times)
{
    if (!m_file.isOpen())
        return Failure(
            Failure::FileNotFound,
            QCoreApplication::translate("ConversionReasons", "%1: there is no converted file to save.").arg(m_finalPath));
    if (const Expected<void> moved = moveIntoPlace(times); !moved) {
        discard();
        return moved;
    }
    m_file.reset();
    UnfinishedFiles::forget(Paths::nativePath(m_path));
    // The rename is in place; only its flush remains. A failure here leaves the complete new file
    // under its final name, so it is reported but nothing is removed.
    const int flushed = retryOnInterrupt([&] { return ::fsync(m_folder.get()); });
    const int error = errno;
    m_folder.reset();
    if (flushed != 0 && error != EINVAL && error != EROFS)
        return Failure::fromErrno(error, m_finalPath);
    return {};
}

Expected<void> TemporaryOutput::moveIntoPlace(const std::optional<FileTimes>& times)
{
    {
        // The rename goes by name, and others may have renamed something over it; make sure the
        // name still leads to our file, so what is renamed is what is checked.
        struct stat ours {
        }, named{};
        if (::fstat(m_file.get(), &ours) != 0)
            return Failure::fromErrno(errno, m_path);
        if (::fstatat(m_folder.get(), m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
            return Failure::fromErrno(errno, m_path);
        if (ours.st_dev != named.st_dev || ours.st_ino != named.st_ino)
            return Failure(
                Failure::PathFileAccess,
                QCoreApplication::translate("ConversionReasons", "%1 was replaced while the converter wrote it.").arg(m_path));
        // Written data must be on disk before the name points at it, or a crash could leave an
        // empty file under the final name.
        if (retryOnInterrupt([&] { return ::fsync(m_file.get()); }) != 0)
            return Failure::fromErrno(errno, m_path);
        if (!Mp4Check::isCompleteMp4(m_file.get()))
            return Failure(Failure::PathFileAccess,
                           QCoreApplication::translate("ConversionReasons", "%1 is not a complete MP4 file.").arg(m_path));
        // Only now: the converter is done writing (and would move the times again), the check's
        // reading would move the access time, and the converter reopens the file for "+faststart",
        // which a read-only mode would have refused. The folder's flush after the rename commits
        // these with it.
        if (times) {
            const timespec both[2] = {times->accessed, times->modified};
            if (::futimens(m_file.get(), both) != 0)
                return Failure::fromErrno(
                    errno,
                    QCoreApplication::translate("ConversionReasons", "%1 cannot take the source's dates").arg(m_finalPath));
        }
        if (const Expected<void> mode = takeOlderMode(); !mode)
            return mode;
        // Refused once the program's end has begun: its converters are being stopped, and one
        // that closed its file properly on the way out would pass every check above.
        if (UnfinishedFiles::publish(
                [&] { return ::renameat(m_folder.get(), m_name.constData(), m_folder.get(), m_finalName.constData()); })
            != 0) {
            if (errno == ECANCELED)
                return Failure(Failure::PathFileAccess,
                               QCoreApplication::translate("ConversionReasons", "%1 was not saved: the program was ending.")
                                   .arg(m_finalPath));
            return Failure::fromErrno(errno, m_finalPath);
        }
    }
    return {};
}

Expected<void> TemporaryOutput::takeOlderMode()
{
    // Someone else's file, or a link, under the final name says nothing about how ours should be
    // kept; the new file then keeps the mode a new file gets in this folder.
    struct stat older {};
    if (::fstatat(m_folder.get(), m_finalName.constData(), &older, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(older.st_mode)
        || older.st_uid != ::geteuid())
        return {};
    // The permission bits only: set-id bits have no business on a video.
    if (::fchmod(m_file.get(), older.st_mode & 0777) != 0)
        return Failure::fromErrno(
            errno,
            QCoreApplication::translate("ConversionReasons", "%1 cannot keep the older file's permissions").arg(m_finalPath));
    return {};
}

void TemporaryOutput::discard()
{
    if (!m_file.isOpen())
        return;
    // Only our own file goes: should the name lead elsewhere by now, that file is not ours.
    struct stat ours {
    }, named{};
    const bool same = ::fstat(m_file.get(), &ours) == 0
        && ::fstatat(m_folder.get(), m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ours.st_dev == named.st_dev
        && ours.st_ino == named.st_ino;
    // Removed while still held, so no sweeper takes the name for abandoned in between.
    if (same)
        ::unlinkat(m_folder.get(), m_name.constData(), 0);
    m_file.reset();
    UnfinishedFiles::forget(Paths::nativePath(m_path));
}
