#include "cli/OutputLayout.h"

#include "common/Failure.h"
#include "common/MainPaths.h"
#include "common/UniqueFd.h"
#include "convert/Mp4Check.h"
#include "convert/TemporaryOutput.h"

#include <QStringList>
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

// An MP4 takes its source's modification time, but a FAT file system (USB disks, camera cards)
// keeps times in 2-second steps and rounds them down: an MP4 there may look up to 2 s older than
// the source it was made from. A source changed since is changed far later than that.
constexpr qint64 kTimeStepNs = 2'000'000'000;

qint64 nanoseconds(const timespec& time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

bool notOlder(const timespec& output, const timespec& source) { return nanoseconds(output) + kTimeStepNs > nanoseconds(source); }

QString cannotMake(const QString& folder) { return QStringLiteral("The folder ") + folder + QStringLiteral(" cannot be made"); }

QString cannotOpen(const QString& folder) { return QStringLiteral("The folder ") + folder + QStringLiteral(" cannot be opened"); }

// The output folder is the user's own choice, links and all; below it nothing is followed, so a
// link someone else planted in a shared folder cannot lead the results elsewhere.
UniqueFd openOutputFolder(const QString& folder)
{
    UniqueFd opened(::open(Main::NativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.isOpen())
        throw Failure::fromErrno(errno, QStringLiteral("The output folder ") + folder + QStringLiteral(" cannot be opened"));
    return opened;
}

// The folder name in parent, never through a link or into anything but a folder; no descriptor
// when nothing has that name.
UniqueFd openBelow(int parent, const QByteArray& name, const QString& reached)
{
    UniqueFd next(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const int error = errno;
    if (next.isOpen() || error == ENOENT)
        return next;
    struct stat entry {};
    if (::fstatat(parent, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode))
        throw Failure(Failure::PathNotFound,
                      QStringLiteral("The folder ") + reached + QStringLiteral(" is a symbolic link, which is not followed."));
    throw Failure::fromErrno(error, cannotOpen(reached));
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

UniqueFd MakeSubfolders(const QString& folder, const QString& subfolder)
{
    UniqueFd current = openOutputFolder(folder);
    QString reached = folder;
    for (const QString& part : subfolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        reached = Below(reached, part);
        const QByteArray name = Main::NativePath(part);
        if (::mkdirat(current.get(), name.constData(), 0777) != 0 && errno != EEXIST)
            throw Failure::fromErrno(errno, cannotMake(reached));
        UniqueFd next = openBelow(current.get(), name, reached);
        if (!next.isOpen())
            throw Failure::fromErrno(ENOENT, cannotOpen(reached));
        current = std::move(next);
    }
    return current;
}

void CheckOutput(const QString& folder, const QString& subfolder, const QString& outputPath)
{
    UniqueFd current = openOutputFolder(folder);
    QString reached = folder;
    for (const QString& part : subfolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        reached = Below(reached, part);
        UniqueFd next = openBelow(current.get(), Main::NativePath(part), reached);
        if (!next.isOpen()) {
            // The run makes it here, and everything below it is new: only the making can fail.
            if (::faccessat(current.get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
                throw Failure::fromErrno(errno, cannotMake(reached));
            return;
        }
        current = std::move(next);
    }
    TemporaryOutput::CheckWritable(outputPath, std::move(current));
}

QString SkippedReason() { return QStringLiteral("A complete MP4 no older than the source is there already."); }

bool IsAlreadyConverted(const QString& sourcePath, const QString& outputPath)
{
    struct stat source {};
    if (sourcePath.isEmpty() || ::stat(Main::NativePath(sourcePath).constData(), &source) != 0)
        return false;
    const UniqueFd output(::open(Main::NativePath(outputPath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat result {};
    if (!output.isOpen() || ::fstat(output.get(), &result) != 0 || !S_ISREG(result.st_mode))
        return false;
    return notOlder(result.st_mtim, source.st_mtim) && Mp4Check::IsCompleteMp4(output.get());
}

} // namespace OutputLayout
