#include "convert/FreeSpace.h"

#include "common/Paths.h"

#include <QDir>
#include <algorithm>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace FreeSpace {
namespace {

// The folder as a file system sees it: absolute, without doubled or trailing separators.
QString cleanFolder(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    return QDir::cleanPath(QDir::isAbsolutePath(folder) ? folder : QDir::current().absoluteFilePath(folder));
}

QString parentOf(const QString& folder)
{
    const qsizetype cut = folder.lastIndexOf(QLatin1Char('/'));
    return cut <= 0 ? QStringLiteral("/") : folder.left(cut);
}

// The folder itself, or its nearest ancestor that exists; nothing when not even the root can be
// looked at.
std::optional<std::pair<QString, struct stat>> nearestExisting(QString folder)
{
    for (;;) {
        struct stat info {};
        if (::stat(Paths::nativePath(folder).constData(), &info) == 0)
            return std::make_pair(folder, info);
        if (folder == QLatin1String("/"))
            return std::nullopt;
        folder = parentOf(folder);
    }
}

// Where the file system that holds folder (an existing one) is mounted: the last ancestor on the
// same device.
QString mountPointOf(QString folder, dev_t device)
{
    while (folder != QLatin1String("/")) {
        const QString parent = parentOf(folder);
        struct stat info {};
        if (::stat(Paths::nativePath(parent).constData(), &info) != 0 || info.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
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
        const auto existing = folder.isEmpty() ? std::nullopt : nearestExisting(folder);
        if (!existing)
            continue;
        const dev_t device = existing->second.st_dev;
        auto found = devices.find(device);
        if (found == devices.end()) {
            order.append(device);
            found = devices.insert(device, {{folder, 0, std::nullopt}, existing->first, 0});
            struct statvfs status {};
            if (::statvfs(Paths::nativePath(existing->first).constData(), &status) == 0)
                found->space.freeBytes = qint64(status.f_bavail) * qint64(status.f_frsize);
        }
        found->space.neededBytes += byFolder.value(folder);
        ++found->folders;
    }
    QList<FileSystemSpace> spaces;
    for (const dev_t device : std::as_const(order)) {
        Gathered& gathered = devices[device];
        if (gathered.folders > 1)
            gathered.space.folder = mountPointOf(gathered.existing, device);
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
