#include "common/MainPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "common/NativeNames.h"

#include <sys/stat.h>
#include <unistd.h>

namespace Main {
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

QString GetFolderPart(const QString& path)
{
    const qsizetype last = path.lastIndexOf(kSeparator);
    return last < 0 ? QString() : path.left(last + 1);
}

QString GetFileNamePart(const QString& path) { return path.mid(path.lastIndexOf(kSeparator) + 1); }

QString StripExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= 1 ? path.left(dot) : path;
}

QByteArray NativePath(const QString& path) { return NativeNames::Encode(path); }

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat info {};
    return ::stat(NativePath(path).constData(), &info) == 0;
}

bool FolderExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat info {};
    return ::stat(NativePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString CollapseBackslashes(const QString& path)
{
    if (!path.startsWith(kSeparator))
        return collapsePairs(path);
    qsizetype first = 0;
    while (first < path.size() && path[first] == kSeparator)
        ++first;
    return kSeparator + collapsePairs(QStringView(path).mid(first));
}

QString GetSpecialFolder(int folderId)
{
    if (folderId != 0)
        return {};
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString GetDefaultOutputFolder()
{
    // QStandardPaths reads the desktop and videos folders from user-dirs.dirs, as xdg-user-dir
    // does. A fresh account often has neither made yet, and a first Start into a folder that is
    // not there only fails.
    const QString candidates[] = {GetSpecialFolder(0), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)};
    for (const QString& folder : candidates) {
        if (FolderExists(folder))
            return withSeparator(folder);
    }
    return withSeparator(QDir::homePath());
}

} // namespace Main
