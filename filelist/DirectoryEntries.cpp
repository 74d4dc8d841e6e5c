#include "filelist/DirectoryEntries.h"

#include "common/Failure.h"
#include "common/MainPaths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DirectoryEntries::DirectoryEntries(const QString& folder) : m_folder(folder)
{
    m_dir = ::opendir(Main::NativePath(folder).constData());
    if (!m_dir)
        m_openError = errno;
}

DirectoryEntries::~DirectoryEntries()
{
    if (m_dir)
        ::closedir(m_dir);
}

bool DirectoryEntries::next()
{
    if (!m_dir)
        return false;
    for (;;) {
        errno = 0;
        m_entry = ::readdir(m_dir);
        if (!m_entry) {
            if (errno != 0)
                throw Failure::fromErrno(errno, m_folder);
            return false;
        }
        const char* n = m_entry->d_name;
        if (std::strcmp(n, ".") != 0 && std::strcmp(n, "..") != 0)
            return true;
    }
}

DirectoryEntries::Kind DirectoryEntries::kind() const
{
    switch (m_entry->d_type) {
    case DT_DIR: return Kind::Folder;
    case DT_REG: return Kind::RegularFile;
    case DT_LNK:
    case DT_UNKNOWN: break;
    default: return Kind::Other;
    }
    struct stat target {};
    if (::fstatat(::dirfd(m_dir), m_entry->d_name, &target, 0) != 0)
        return Kind::Other;
    if (S_ISDIR(target.st_mode))
        return Kind::Folder;
    return S_ISREG(target.st_mode) ? Kind::RegularFile : Kind::Other;
}

bool DirectoryEntries::opensAsRegularFile() const
{
    const int fd = ::openat(::dirfd(m_dir), m_entry->d_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}
