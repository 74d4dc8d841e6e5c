#include "convert/OpenedSource.h"

#include "common/Paths.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

OpenedSource::OpenedSource(const QString& path)
{
    if (path.isEmpty()) {
        m_problem = QString::fromLocal8Bit(std::strerror(ENOENT));
        return;
    }
    UniqueFd file(::open(Paths::nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0) {
        m_problem = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        m_problem = QCoreApplication::translate("ConversionReasons", "Not a regular file");
        return;
    }
    // The converter reads through its own open of the file; the flag matters to nobody then, but
    // a plain descriptor is what anyone would expect to inherit.
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    m_file = std::move(file);
    m_times = {info.st_atim, info.st_mtim};
    m_identity = FileIdentity::of(info);
}
