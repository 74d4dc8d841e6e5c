#include "cli/OutputLayout.h"

#include "common/Failure.h"
#include "common/MainPaths.h"
#include "common/UniqueFd.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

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

} // namespace

QString MirroredSubfolder(const QString& namedFolder, const QString& walkedFolder, const QString& source)
{
    const QString prefix = walkedFolder.endsWith(QLatin1Char('/')) ? walkedFolder : walkedFolder + QLatin1Char('/');
    if (!source.startsWith(prefix))
        return {};
    QStringList parts = ownName(namedFolder).isEmpty() ? QStringList() : QStringList{ownName(namedFolder)};
    parts += source.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeLast(); // the source's own name
    return parts.join(QLatin1Char('/'));
}

QString Below(const QString& folder, const QString& subfolder)
{
    if (subfolder.isEmpty())
        return folder;
    return folder.endsWith(QLatin1Char('/')) ? folder + subfolder : folder + QLatin1Char('/') + subfolder;
}

UniqueFd MakeSubfolders(const QString& folder, const QString& subfolder, MadeFolders* made)
{
    // The output folder is the user's own choice, links and all; below it nothing is followed, so
    // a link someone else planted in a shared folder cannot lead the results elsewhere.
    UniqueFd current(::open(Main::NativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.isOpen())
        throw Failure::fromErrno(errno, QStringLiteral("The output folder ") + folder + QStringLiteral(" cannot be opened"));
    QString reached = folder;
    for (const QString& part : subfolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        reached = Below(reached, part);
        const QByteArray name = Main::NativePath(part);
        const bool madeNow = ::mkdirat(current.get(), name.constData(), 0777) == 0;
        if (!madeNow && errno != EEXIST)
            throw Failure::fromErrno(errno, QStringLiteral("The folder ") + reached + QStringLiteral(" cannot be made"));
        UniqueFd next(::openat(current.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isOpen()) {
            const int error = errno;
            struct stat entry {};
            if (::fstatat(current.get(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode))
                throw Failure(Failure::PathNotFound,
                              QStringLiteral("The folder ") + reached
                                  + QStringLiteral(" is a symbolic link, which is not followed."));
            throw Failure::fromErrno(error, QStringLiteral("The folder ") + reached + QStringLiteral(" cannot be opened"));
        }
        if (madeNow && made)
            made->add(reached, next.get());
        current = std::move(next);
    }
    return current;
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
        const QByteArray native = Main::NativePath(folder.path);
        struct stat info {};
        if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == folder.device
            && info.st_ino == folder.inode)
            ::rmdir(native.constData()); // fails, as it should, when anything is inside
    }
    m_made.clear();
}

} // namespace OutputLayout
