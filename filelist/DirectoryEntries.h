#pragma once

#include <QByteArray>
#include <QString>

#include <dirent.h>

// One pass over the entries of a folder, "." and ".." left out, in the order the file system
// gives them. The folder stays open while the object lives, so the entries can be examined
// relative to it without walking the whole path again.
class DirectoryEntries {
public:
    enum class Kind { Folder, RegularFile, Other };

    explicit DirectoryEntries(const QString& folder);
    ~DirectoryEntries();
    DirectoryEntries(const DirectoryEntries&) = delete;
    DirectoryEntries& operator=(const DirectoryEntries&) = delete;

    bool isOpen() const { return m_dir != nullptr; }
    // The errno of a failed open.
    int openError() const { return m_openError; }

    // Moves to the next entry; false at the end. A read error throws Failure.
    bool next();
    const char* name() const { return m_entry->d_name; }
    // What the entry is, following a symbolic link (a broken link is Other). Only links and
    // file systems that give no type cost a system call.
    Kind kind() const;
    // True when the entry opens as a regular file without blocking (FIFOs, sockets, devices and
    // folders do not count).
    bool opensAsRegularFile() const;

private:
    QString m_folder;
    DIR* m_dir = nullptr;
    int m_openError = 0;
    dirent* m_entry = nullptr;
};
