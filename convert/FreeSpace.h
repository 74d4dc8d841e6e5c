#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// How much the MP4s of a run need on each file system they go to, and what it has free.
struct FileSystemSpace {
    // The folder to name: the one output folder on that file system, or where the file system is
    // mounted when several folders of it take MP4s.
    QString folder;
    qint64 neededBytes = 0;
    std::optional<qint64> freeBytes; // nothing when it cannot be told

    bool isShort() const { return freeBytes && neededBytes > *freeBytes; }
};

namespace FreeSpace {

// The bytes needed in each output folder, gathered by file system: each folder is looked at once,
// one that does not exist yet by its nearest existing ancestor, where it will be made, and each
// file system counted once however many folders lie on it. Free means what an ordinary user
// may still write. In the order the file systems are first met in bytesByFolder's folders, sorted
// by name.
QList<FileSystemSpace> byFileSystem(const QHash<QString, qint64>& bytesByFolder);

// Those of spaces whose need is larger than what they have free.
QList<FileSystemSpace> shortOf(const QList<FileSystemSpace>& spaces);

} // namespace FreeSpace
