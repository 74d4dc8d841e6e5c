/*
 * Sums the needed bytes per output folder after making the paths absolute and clean. Each folder
 * is mapped to the device of its nearest existing ancestor, and one entry is kept per device in
 * first-met order over the sorted folders. Free space is read once per device with statvfs, on the
 * existing folder of the first folder met.
 */
#include "convert/FreeSpace.h"

#include "common/Paths.h"
#include "convert/FileSystemOf.h"

#include <QDir>
#include <algorithm>
#include <sys/statvfs.h>

namespace FreeSpace {
namespace {

// The folder as a file system sees it: absolute, without doubled or trailing separators.
QString cleanFolder(const QString& folder)
{
    // An empty folder stays empty, and byFileSystem then skips its bytes.
    if (folder.isEmpty())
        return {};
    return QDir::cleanPath(QDir::isAbsolutePath(folder) ? folder : QDir::current().absoluteFilePath(folder));
}

struct Gathered {
    FileSystemSpace space;
    QString existing; // a folder of it that exists, for the mount point
    int folders = 0;
};

} // namespace

QList<FileSystemSpace> byFileSystem(const QHash<QString, qint64>& bytesByFolder)
{
    // Distinct texts first: ten thousand sources beside one folder cost one look.
    QHash<QString, qint64> byFolder;
    for (auto it = bytesByFolder.constBegin(); it != bytesByFolder.constEnd(); ++it)
        byFolder[cleanFolder(it.key())] += it.value();
    QStringList folders = byFolder.keys();
    folders.sort();
    QList<dev_t> order;
    QHash<dev_t, Gathered> devices;
    for (const QString& folder : std::as_const(folders)) {
        const auto existing = folder.isEmpty() ? std::nullopt : FileSystemOf::nearestExisting(folder);
        if (!existing)
            continue;
        const dev_t device = existing->device;
        auto found = devices.find(device);
        if (found == devices.end()) {
            order.append(device);
            // The first folder met names the file system until a second folder on it turns up.
            found = devices.insert(device, {{folder, 0, std::nullopt}, existing->folder, 0});
            struct statvfs status {};
            if (::statvfs(Paths::nativePath(existing->folder).constData(), &status) == 0)
                found->space.freeBytes = qint64(status.f_bavail) * qint64(status.f_frsize);
        }
        found->space.neededBytes += byFolder.value(folder);
        ++found->folders;
    }
    QList<FileSystemSpace> spaces;
    for (const dev_t device : std::as_const(order)) {
        Gathered& gathered = devices[device];
        if (gathered.folders > 1)
            gathered.space.folder = FileSystemOf::mountPoint(gathered.existing, device);
        spaces.append(gathered.space);
    }
    return spaces;
}

QList<FileSystemSpace> shortOf(const QList<FileSystemSpace>& spaces)
{
    QList<FileSystemSpace> found;
    std::copy_if(spaces.begin(), spaces.end(), std::back_inserter(found), [](const FileSystemSpace& s) { return s.isShort(); });
    return found;
}

} // namespace FreeSpace
