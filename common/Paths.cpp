#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "common/NativeNames.h"

#include <sys/stat.h>
#include <unistd.h>

namespace Paths {
namespace {

constexpr QChar kSeparator = QLatin1Char('/');

QString collapsePairs(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text[i]);
        if (text[i] == kSeparator && i + 1 < text.size() && text[i + 1] == kSeparator)
            ++i; // the pair becomes one; the next character is not looked at again
    }
    return out;
}

QString withSeparator(const QString& folder) { return folder.endsWith(kSeparator) ? folder : folder + kSeparator; }

} // namespace

QString folderPart(const QString& path)
{
    const qsizetype last = path.lastIndexOf(kSeparator);
    return last < 0 ? QString() : path.left(last + 1);
}

QString fileNamePart(const QString& path) { return path.mid(path.lastIndexOf(kSeparator) + 1); }

QString stripExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= 1 ? path.left(dot) : path;
}

QByteArray nativePath(const QString& path) { return NativeNames::encode(path); }

bool fileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat info {};
    return ::stat(nativePath(path).constData(), &info) == 0;
}

bool folderExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat info {};
    return ::stat(nativePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString collapseSeparators(const QString& path)
{
    if (!path.startsWith(kSeparator))
        return collapsePairs(path);
    qsizetype first = 0;
    while (first < path.size() && path[first] == kSeparator)
        ++first;
    return kSeparator + collapsePairs(QStringView(path).mid(first));
}

QString specialFolder(int folderId)
{
    if (folderId != 0)
        return {};
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString defaultOutputFolder()
{
    // QStandardPaths reads the desktop and videos folders from user-dirs.dirs, as xdg-user-dir
    // does. A fresh account often has neither made yet, and a first Start into a folder that is
    // not there only fails.
    const QString candidates[] = {specialFolder(0), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)};
    for (const QString& folder : candidates) {
        if (folderExists(folder))
            return withSeparator(folder);
    }
    return withSeparator(QDir::homePath());
}

} // namespace Paths
