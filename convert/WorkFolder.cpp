#include "convert/WorkFolder.h"

#include "common/Failure.h"
#include "common/NativeNames.h"
#include "common/Paths.h"
#include "common/UniqueFd.h"
#include "convert/ReportFile.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WorkFolder {
namespace {

QByteArray usualName() { return "clipwend-" + QByteArray::number(qulonglong(::getuid())); }

bool isPrivateFolderOfOurs(const QByteArray& path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & 077) == 0;
}

enum class Use { Ours, Taken, Failed };

// Whether the name in the base is a folder of ours, never through a link; one left open to others
// is closed. Failed leaves errno set.
Use useOwnFolder(int baseFd, const QByteArray& name)
{
    // Looked at before it is opened: another user's private folder cannot be opened at all.
    struct stat named {};
    if (::fstatat(baseFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return Use::Failed;
    if (!S_ISDIR(named.st_mode) || named.st_uid != ::getuid())
        return Use::Taken;
    const UniqueFd folder(::openat(baseFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen())
        return errno == ENOTDIR || errno == ELOOP ? Use::Taken : Use::Failed;
    struct stat info {};
    if (::fstat(folder.get(), &info) != 0)
        return Use::Failed;
    if (info.st_uid != ::getuid())
        return Use::Taken;
    if ((info.st_mode & 077) != 0 && ::fchmod(folder.get(), 0700) != 0)
        return Use::Failed;
    return Use::Ours;
}

// A folder of ours made because the usual name was taken, for as long as it is taken: the first
// one found, so the runs of a user do not leave one folder each.
QByteArray earlierStandIn(int baseFd)
{
    const int listingFd = ::openat(baseFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
    if (!listing) {
        if (listingFd >= 0)
            ::close(listingFd);
        return {};
    }
    const QByteArray prefix = usualName() + '-';
    QByteArray found;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name.size() == prefix.size() + 6 && name.startsWith(prefix) && useOwnFolder(baseFd, name) == Use::Ours) {
            found = name;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

Expected<QString> standIn(const QString& base, int baseFd)
{
    const QByteArray earlier = earlierStandIn(baseFd);
    if (!earlier.isEmpty())
        return base + QLatin1Char('/') + NativeNames::decode(earlier);
    QByteArray pattern = Paths::nativePath(base) + '/' + usualName() + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return Failure::fromErrno(
            errno,
            QCoreApplication::translate("ConversionReasons", "Cannot create the work folder %1")
                .arg(base + QLatin1Char('/') + QString::fromLatin1(usualName()) + QStringLiteral("-XXXXXX")));
    return NativeNames::decode(pattern);
}

Failure cannotCreate(int error, const QString& folder)
{
    return Failure::fromErrno(error,
                              QCoreApplication::translate("ConversionReasons", "Cannot create the work folder %1").arg(folder));
}

Expected<UniqueFd> openBase(const QString& base, const QString& usual)
{
    UniqueFd baseFd(::open(Paths::nativePath(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!baseFd.isOpen())
        return cannotCreate(errno, usual);
    return baseFd;
}

} // namespace

QString baseFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (isPrivateFolderOfOurs(runtime))
        return NativeNames::decode(runtime);
    for (const char* name : {"TMPDIR", "TEMP"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return NativeNames::decode(value);
    }
    return QStringLiteral("/tmp");
}

Expected<QString> prepare()
{
    const QString base = Paths::collapseSeparators(baseFolder() + QLatin1Char('/'));
    const QString usual = base + QString::fromLatin1(usualName());
    const Expected<UniqueFd> baseFd = openBase(base, usual);
    if (!baseFd)
        return baseFd.failure();
    if (::mkdirat(baseFd->get(), usualName().constData(), 0700) != 0 && errno != EEXIST)
        return cannotCreate(errno, usual);

    Expected<QString> folder = usual;
    switch (useOwnFolder(baseFd->get(), usualName())) {
    case Use::Ours: break;
    case Use::Taken:
        // Whoever holds the name cannot stop us: a folder of our own under another name does.
        folder = standIn(base.chopped(1), baseFd->get());
        break;
    case Use::Failed:
        return Failure::fromErrno(errno,
                                  QCoreApplication::translate("ConversionReasons", "Cannot use the work folder %1").arg(usual));
    }
    if (folder)
        ReportFile::removeLeftovers(*folder);
    return folder;
}

Expected<void> check()
{
    const QString base = Paths::collapseSeparators(baseFolder() + QLatin1Char('/'));
    const QString usual = base + QString::fromLatin1(usualName());
    const Expected<UniqueFd> baseFd = openBase(base, usual);
    if (!baseFd)
        return baseFd.failure();
    struct stat named {};
    if (::fstatat(baseFd->get(), usualName().constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(named.st_mode)
        && named.st_uid == ::getuid())
        return {};
    // Missing, or taken by someone else: prepare() makes a folder in the base.
    if (::faccessat(baseFd->get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        return cannotCreate(errno, usual);
    return {};
}

} // namespace WorkFolder
