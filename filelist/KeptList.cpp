#include "filelist/KeptList.h"

#include "common/MainPaths.h"
#include "common/NativeNames.h"
#include "common/Settings.h"
#include "filelist/FileListModel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <sys/stat.h>

namespace KeptList {
namespace {

// The first entry names the format, so a file of another kind in its place is not taken for
// a list of paths.
constexpr char kHeader[] = "clipwend file list 1";
// Far beyond any real list (100,000 long paths); a larger file is not ours.
constexpr qint64 kLargestList = qint64(256) << 20;

QByteArray encode(const QStringList& paths)
{
    QByteArray bytes(kHeader);
    bytes.append('\0');
    for (const QString& path : paths) {
        bytes.append(NativeNames::Encode(path));
        bytes.append('\0');
    }
    return bytes;
}

// Every entry must be an absolute path ended by its NUL; anything else means the file is
// damaged, and a damaged list is dropped whole rather than restored in part.
QStringList decode(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.back() != '\0')
        return {};
    QList<QByteArrayView> entries;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            entries.append(bytes.sliced(start, i - start));
            start = i + 1;
        }
    }
    if (entries.isEmpty() || entries.first() != QByteArrayView(kHeader))
        return {};
    QStringList paths;
    paths.reserve(entries.size() - 1);
    for (qsizetype i = 1; i < entries.size(); ++i) {
        if (!entries[i].startsWith('/'))
            return {};
        paths.append(NativeNames::Decode(entries[i]));
    }
    return paths;
}

// Only a name that no longer leads anywhere counts as gone; a folder closed to the user may
// still hold the file.
bool isGone(const QString& path)
{
    struct stat info {};
    return ::stat(Main::NativePath(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

QString FilePath()
{
    const QFileInfo settings(SettingsFilePath());
    return settings.absolutePath() + u'/' + settings.completeBaseName() + QStringLiteral(".filelist");
}

bool Write(const QString& file, const QStringList& paths, QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return fail(QCoreApplication::translate("KeptList", "Could not create the folder of %1").arg(file));
    // QSaveFile writes a file of its own in the same folder, flushes it to the disk and renames
    // it over the old list only when everything was written.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    const QByteArray bytes = encode(paths);
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return fail(out.errorString());
    }
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

QStringList Read(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kLargestList)
        return {};
    return decode(in.readAll());
}

void Restore(FileListModel& list, const QString& file)
{
    RowState missing;
    missing.kind = RowState::Kind::Missing;
    missing.reason = QCoreApplication::translate("KeptList", "The file was not found.");
    for (const QString& path : Read(file)) {
        list.AddFileRow(path);
        if (isGone(path))
            list.setRowState(list.rowCount(), missing);
    }
}

bool Keep(const FileListModel& list, const QString& file, QString* error) { return Write(file, list.paths(), error); }

void KeepAtClose(const FileListModel& list)
{
    QString error;
    if (!Keep(list, FilePath(), &error))
        qWarning().noquote() << QCoreApplication::translate("KeptList", "The file list could not be kept: %1").arg(error);
}

} // namespace KeptList
