#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

// The file side of the AddFolder module: what a folder holds and whether a path can be used.
namespace AddFolder {

// Windows attribute values, as the walk and the file pass compare them. Here a folder counts
// Directory, a regular file Archive, a name beginning with "." Hidden, a symbolic link
// ReparsePoint; System and ReadOnly are never set.
enum Attribute : int { Hidden = 2, System = 4, Directory = 16, Archive = 32, ReparsePoint = 1024 };

// What one look at a path tells.
struct PathFacts {
    int attributes = 0;
    bool isFolder = false;
    // The object the path leads to, links followed, so two paths to one folder can be told.
    dev_t device = 0;
    ino_t inode = 0;
};

// The facts of an existing path (links followed for existence and identity); none when the
// path or a link's target is missing. Never fails.
std::optional<PathFacts> InspectPath(const QString& path);

// The attribute value of a path; throws Failure (File not found) when it is missing.
int FileAttributes(const QString& path);

// True when the path opens as an existing regular file; opened read-only and without blocking,
// so FIFOs, sockets, devices, folders and missing paths give false. Never fails.
bool FileIsAccessible(const QString& path);

// The bare names of the folder's regular files (hidden ones too) that match the pattern and open,
// in NTFS name order; empty when there are none. A folder that is missing or cannot be read holds
// nothing; a name that is not valid UTF-8 cannot become a row and is left out. Other failures to
// read the folder throw Failure.
QStringList GetFilesInFolder(QString folder, const QString& pattern);

} // namespace AddFolder
