/*
 * Finds the file system of a folder that may not exist yet. It walks up the path text to the first
 * ancestor that stat succeeds on, then walks further up while stat reports the same device to find
 * its mount point.
 */
#include "convert/FileSystemOf.h"

#include "common/Paths.h"

#include <cerrno>
#include <sys/stat.h>

namespace FileSystemOf {
namespace {

// The folder above folder: "/" for a folder right below the root, "." for a relative name alone.
QString parentOf(const QString& folder)
{
    const qsizetype cut = folder.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QStringLiteral(".") : cut == 0 ? QStringLiteral("/") : folder.left(cut);
}

} // namespace

std::optional<ExistingFolder> nearestExisting(const QString& folder)
{
    QString current = folder.isEmpty() ? QStringLiteral(".") : folder;
    for (;;) {
        struct stat info {};
        if (::stat(Paths::nativePath(current).constData(), &info) == 0)
            return ExistingFolder{current, info.st_dev};
        // Any error other than absence ends the walk, and so do "/" and ".", which have no parent
        // left to try.
        if ((errno != ENOENT && errno != ENOTDIR) || current == QLatin1String("/") || current == QLatin1String("."))
            return std::nullopt;
        current = parentOf(current);
    }
}

QString mountPoint(const QString& existingFolder, dev_t device)
{
    QString folder = existingFolder;
    while (folder != QLatin1String("/") && folder != QLatin1String(".")) {
        const QString parent = parentOf(folder);
        struct stat info {};
        // A parent that cannot be looked at also ends the walk, which leaves the highest folder
        // reached so far.
        if (::stat(Paths::nativePath(parent).constData(), &info) != 0 || info.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

} // namespace FileSystemOf
