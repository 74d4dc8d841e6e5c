#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

// Which file system a folder lies on, for folders that may not be made yet: mirrored output
// folders are made only as their first MP4 is written, and their file system is that of the
// nearest folder above them that exists.
namespace FileSystemOf {

struct ExistingFolder {
    QString folder; // the folder itself, or its nearest ancestor that exists
    dev_t device = 0;
};

// folder, or the nearest folder above it that exists; a relative folder counts from the working
// folder. Nothing when a folder on the way cannot be looked at for another reason than its absence
// (no permission): its file system cannot be told then.
std::optional<ExistingFolder> nearestExisting(const QString& folder);

// Where the file system that holds existingFolder (on device) is mounted: the last folder up
// before the device changes, or "/".
QString mountPoint(const QString& existingFolder, dev_t device);

} // namespace FileSystemOf
