#pragma once

#include "common/Expected.h"
#include "common/UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <dirent.h>
#include <memory>
#include <sys/stat.h>

// True when the path (relative to the open folder dirFd, or AT_FDCWD) opens as a regular file.
// It is opened read-only and without blocking, so FIFOs, sockets, devices, folders and missing
// paths give false without waiting.
bool opensAsRegularFileAt(int dirFd, const char* path);

// One pass over the entries of a folder, "." and ".." left out, in the order the file system
// gives them. The folder stays open while the object lives, so its entries can be examined
// relative to it without walking the whole path again.
class DirectoryEntries {
public:
    enum class Kind { Folder, RegularFile, Other };

    // Opens the folder by its path, or by its name inside an already open parent folder (a file
    // descriptor), which spares walking the whole path again.
    explicit DirectoryEntries(const QString& folder, int parentFd = -1, const QByteArray& nameInParent = {});
    ~DirectoryEntries();
    DirectoryEntries(const DirectoryEntries&) = delete;
    DirectoryEntries& operator=(const DirectoryEntries&) = delete;

    bool isOpen() const { return m_fd.isOpen(); }
    // The errno of a failed open.
    int openError() const { return m_openError; }
    // The open folder's own status (links followed).
    const struct stat& status() const { return m_status; }

    // Moves to the next entry; false at the end. Fails when the folder cannot be read on.
    Expected<bool> next();
    const char* name() const { return m_entry->d_name; }
    // What the entry is, following a symbolic link (a broken link is Other). Only links and
    // file systems that give no type cost a system call.
    Kind kind() const;

    // True when the name opens as a regular file without blocking (FIFOs, sockets, devices and
    // folders do not count); its status with links followed or not. Both work after the pass.
    bool opensAsRegularFile(const char* name) const;
    bool statusOf(const char* name, bool followLinks, struct stat& status) const;

private:
    QString m_folder;
    UniqueFd m_fd;
    int m_openError = 0;
    struct stat m_status {};
    // Entries come straight from getdents64 into this buffer.
    std::unique_ptr<char[]> m_buffer;
    long m_filled = 0;
    long m_offset = 0;
    const dirent64* m_entry = nullptr;
};
