#include "cli/OutputLayout.h"

#include "common/Failure.h"
#include "common/Paths.h"
#include "common/UniqueFd.h"
#include "convert/TemporaryOutput.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OutputLayout {

namespace {

// The last name of a path as typed ("Videos" for "~/Videos/"); empty where cp -r would add none.
QString ownName(const QString& namedFolder)
{
    const QStringList parts = namedFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.last() == QLatin1String(".") || parts.last() == QLatin1String(".."))
        return {};
    return parts.last();
}

QString cannotMake(const QString& folder)
{
    return QCoreApplication::translate("OutputLayout", "The folder %1 cannot be made").arg(folder);
}

QString cannotOpen(const QString& folder)
{
    return QCoreApplication::translate("OutputLayout", "The folder %1 cannot be opened").arg(folder);
}

// The output folder is the user's own choice, links and all; below it nothing is followed, so a
// link someone else planted in a shared folder cannot lead the results elsewhere.
Expected<UniqueFd> openOutputFolder(const QString& folder)
{
    UniqueFd opened(::open(Paths::nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.isOpen())
        return Failure::fromErrno(
            errno, QCoreApplication::translate("OutputLayout", "The output folder %1 cannot be opened").arg(folder));
    return opened;
}

// The folder name in parent, never through a link or into anything but a folder; no descriptor
// when nothing has that name.
Expected<UniqueFd> openBelow(int parent, const QByteArray& name, const QString& reached)
{
    UniqueFd next(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const int error = errno;
    if (next.isOpen() || error == ENOENT)
        return next;
    struct stat entry {};
    if (::fstatat(parent, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode))
        return Failure(
            Failure::PathNotFound,
            QCoreApplication::translate("OutputLayout", "The folder %1 is a symbolic link, which is not followed.").arg(reached));
    return Failure::fromErrno(error, cannotOpen(reached));
}

} // namespace

QString mirroredSubfolder(const QString& namedFolder, const QString& walkedFolder, const QString& source)
{
    const QString prefix = walkedFolder.endsWith(QLatin1Char('/')) ? walkedFolder : walkedFolder + QLatin1Char('/');
    if (!source.startsWith(prefix))
        return {};
    QStringList parts = ownName(namedFolder).isEmpty() ? QStringList() : QStringList{ownName(namedFolder)};
    parts += source.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeLast(); // the source's own name
    return parts.join(QLatin1Char('/'));
}

QString below(const QString& folder, const QString& subfolder)
{
    if (subfolder.isEmpty())
        return folder;
    return folder.endsWith(QLatin1Char('/')) ? folder + subfolder : folder + QLatin1Char('/') + subfolder;
}

Expected<UniqueFd> makeSubfolders(const QString& folder, const QString& subfolder, MadeFolders* made)
{
    Expected<UniqueFd> opened = openOutputFolder(folder);
    if (!opened)
        return opened;
    UniqueFd current = std::move(*opened);
    QString reached = folder;
    for (const QString& part : subfolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        reached = below(reached, part);
        const QByteArray name = Paths::nativePath(part);
        const bool madeNow = ::mkdirat(current.get(), name.constData(), 0777) == 0;
        if (!madeNow && errno != EEXIST)
            return Failure::fromErrno(errno, cannotMake(reached));
        Expected<UniqueFd> below = openBelow(current.get(), name, reached);
        if (!below)
            return below;
        UniqueFd next = std::move(*below);
        if (!next.isOpen())
            return Failure::fromErrno(ENOENT, cannotOpen(reached));
        if (madeNow && made)
            made->add(reached, next.get());
        current = std::move(next);
    }
    return current;
}

Expected<void> checkOutput(const QString& folder, const QString& subfolder, const QString& outputPath)
{
    Expected<UniqueFd> opened = openOutputFolder(folder);
    if (!opened)
        return opened.failure();
    UniqueFd current = std::move(*opened);
    QString reached = folder;
    for (const QString& part : subfolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        reached = below(reached, part);
        Expected<UniqueFd> next = openBelow(current.get(), Paths::nativePath(part), reached);
        if (!next)
            return next.failure();
        if (!next->isOpen()) {
            // The run makes it here, and everything below it is new: only the making can fail.
            if (::faccessat(current.get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
                return Failure::fromErrno(errno, cannotMake(reached));
            return {};
        }
        current = std::move(*next);
    }
    return TemporaryOutput::checkWritable(outputPath, std::move(current));
}

void MadeFolders::add(const QString& path, int openFolder)
{
    struct stat info {};
    if (::fstat(openFolder, &info) != 0)
        return;
    const QMutexLocker locker(&m_lock);
    m_made.push_back({path, info.st_dev, info.st_ino});
}

void MadeFolders::removeEmpty()
{
    const QMutexLocker locker(&m_lock);
    // A folder's path is longer than its parent's: the longest go first, so a parent that held
    // only empty folders is empty by its turn.
    std::sort(m_made.begin(), m_made.end(), [](const Made& a, const Made& b) { return a.path.size() > b.path.size(); });
    for (const Made& folder : m_made) {
        const QByteArray native = Paths::nativePath(folder.path);
        struct stat info {};
        if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == folder.device
            && info.st_ino == folder.inode)
            ::rmdir(native.constData()); // fails, as it should, when anything is inside
    }
    m_made.clear();
}

} // namespace OutputLayout
