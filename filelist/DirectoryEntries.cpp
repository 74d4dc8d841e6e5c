/*
 * Lists a folder's entries by reading raw getdents64 records into a buffer made on the first
 * next(), stepping through them by record length and skipping "." and "..". The constructor opens
 * the folder by path or relative to a parent descriptor, keeping errno when that fails. name() and
 * kind() read the current record, so they need a next() that returned true first. kind() trusts
 * the record's type except for links and unknown types, which cost an fstatat through the open
 * folder.
 */
#include "filelist/DirectoryEntries.h"

#include "common/Failure.h"
#include "common/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Room for a hundred or so entries per read; larger folders take several reads.
constexpr long kBufferSize = 8 * 1024;

} // namespace

DirectoryEntries::DirectoryEntries(const QString& folder, int parentFd, const QByteArray& nameInParent) : m_folder(folder)
{
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
    m_fd.reset(parentFd >= 0 ? ::openat(parentFd, nameInParent.constData(), flags)
                             : ::open(Paths::nativePath(folder).constData(), flags));
    if (!m_fd.isOpen()) {
        m_openError = errno;
        return;
    }
    // A failed fstat also closes the folder, so isOpen() is false and openError() holds the cause.
    if (::fstat(m_fd.get(), &m_status) != 0) {
        m_openError = errno;
        m_fd.reset();
    }
}

DirectoryEntries::~DirectoryEntries() = default;

Expected<bool> DirectoryEntries::next()
{
    if (!m_fd.isOpen())
        return false;
    if (!m_buffer)
        m_buffer = std::make_unique<char[]>(kBufferSize);
    for (;;) {
        // Once every byte of the last read has been walked, another batch is read; a read of zero
        // bytes ends the pass.
        if (m_offset >= m_filled) {
            const ssize_t read = ::getdents64(m_fd.get(), m_buffer.get(), kBufferSize);
            if (read < 0)
                return Failure::fromErrno(errno, m_folder);
            if (read == 0)
                return false;
            m_filled = read;
            m_offset = 0;
        }
        m_entry = reinterpret_cast<const dirent64*>(m_buffer.get() + m_offset);
        // Records vary in length, so the next one starts d_reclen bytes on, not after the name.
        m_offset += m_entry->d_reclen;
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
    // Links and unknown types fall through to a status with links followed, so a broken link
    // yields Other.
    case DT_UNKNOWN: break;
    default: return Kind::Other;
    }
    struct stat target {};
    if (!statusOf(m_entry->d_name, true, target))
        return Kind::Other;
    if (S_ISDIR(target.st_mode))
        return Kind::Folder;
    return S_ISREG(target.st_mode) ? Kind::RegularFile : Kind::Other;
}

bool DirectoryEntries::statusOf(const char* name, bool followLinks, struct stat& status) const
{
    return m_fd.isOpen() && ::fstatat(m_fd.get(), name, &status, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

bool DirectoryEntries::opensAsRegularFile(const char* name) const
{
    return m_fd.isOpen() && opensAsRegularFileAt(m_fd.get(), name);
}

bool opensAsRegularFileAt(int dirFd, const char* path)
{
    const UniqueFd fd(::openat(dirFd, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.isOpen())
        return false;
    struct stat info {};
    return ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode);
}
