#include "convert/WorkFolder.h"

#include "common/Failure.h"
#include "common/MainPaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WorkFolder {

QString Base()
{
    for (const char* name : {"TEMP", "TMPDIR"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("/tmp");
}

QString Prepare()
{
    const QString folder = Main::CollapseBackslashes(Base() + QStringLiteral("/clipwend-") + QString::number(::getuid()));
    const QByteArray native = Main::NativePath(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw Failure::fromErrno(errno, QStringLiteral("Cannot create the work folder ") + folder);

    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        throw Failure::fromErrno(errno, QStringLiteral("Cannot use the work folder ") + folder);
    if (S_ISLNK(info.st_mode))
        throw Failure(Failure::PathFileAccess,
                      QStringLiteral("The work folder ") + folder + QStringLiteral(" is a symbolic link; it is not used."));
    if (!S_ISDIR(info.st_mode))
        throw Failure(Failure::PathFileAccess,
                      QStringLiteral("The work folder ") + folder + QStringLiteral(" is not a folder; it is not used."));
    if (info.st_uid != ::getuid())
        throw Failure(Failure::PermissionDenied,
                      QStringLiteral("The work folder ") + folder + QStringLiteral(" belongs to another user; it is not used."));
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        throw Failure::fromErrno(errno, QStringLiteral("Cannot make the work folder private: ") + folder);
    return folder;
}

} // namespace WorkFolder
