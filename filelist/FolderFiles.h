#pragma once

#include "common/Expected.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

class DirectoryEntries;

// The file side of the AddFolder module: what a folder holds and whether a path can be used.
namespace FolderWalk {

// Windows attribute values, as the walk and the file pass compare them. Here a folder counts
// Directory, a regular file Archive, a name beginning with "." Hidden, a symbolic link
// ReparsePoint; System and ReadOnly are never set.
enum Attribute : int { Hidden = 2, Directory = 16, Archive = 32, ReparsePoint = 1024 };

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
std::optional<PathFacts> inspectPath(const QString& path);

// True when the path opens as an existing regular file; opened read-only and without blocking,
// so FIFOs, sockets, devices, folders and missing paths give false. Never fails.
bool fileIsAccessible(const QString& path);

// One reading of a folder: it is opened once and its entries read once, for the subfolders the
// walk lists and for the directory search of the file pass alike, and its files are checked
// relative to the open folder, so that tens of thousands of files do not each cost a walk down
// the whole path. The results are those of the path-based routines on the folder's path + name.
class FolderReading {
public:
    // A file the directory search found, with the bytes of its name on disk.
    struct FoundFile {
        QString name;
        QByteArray nativeName;
    };

    // See DirectoryEntries for opening by the name inside an open parent.
    explicit FolderReading(const QString& folder, int parentFd = -1, const QByteArray& nameInParent = {});
    ~FolderReading();
    FolderReading(const FolderReading&) = delete;
    FolderReading& operator=(const FolderReading&) = delete;

    bool isOpen() const;
    int openError() const;
    dev_t device() const;
    ino_t inode() const;

    // Reads the entries once: the names of the subfolders (when subfolderNames is given, in the
    // order read) and the directory search for the pattern (when there is one). A read error
    // fails after what was read so far has been kept.
    Expected<void> read(const QString& pattern, QStringList* subfolderNames);

    // The regular files that match the pattern, in NTFS name order; those of them that open
    // (fileIsAccessible) are what filesInFolder gives. Fails with the failure that spoiled
    // the search, if any; a folder that is gone or closed to us holds nothing.
    Expected<const std::vector<FoundFile>*> searchResult() const;

    // fileIsAccessible of a found file, and its attribute value (fails with File not found when
    // it is gone).
    bool fileIsAccessible(const FoundFile& file) const;
    Expected<int> fileAttributes(const FoundFile& file) const;
    // fileAttributes(file) == attributes. Hidden comes from the name alone, so when the name
    // already disagrees the file's status is not read.
    Expected<bool> hasExactly(const FoundFile& file, int attributes) const;

private:
    void sortFound();

    QString m_folder;
    std::unique_ptr<DirectoryEntries> m_entries;
    std::vector<FoundFile> m_found;
    std::optional<Failure> m_searchFailure;
};

// The bare names of the folder's regular files (hidden ones too) that match the pattern and open,
// in NTFS name order; empty when there are none. A folder that is missing or cannot be read holds
// nothing; a name that is not valid UTF-8 cannot become a row and is left out. Other failures to
// read the folder fail.
Expected<QStringList> filesInFolder(QString folder, const QString& pattern);

} // namespace FolderWalk
