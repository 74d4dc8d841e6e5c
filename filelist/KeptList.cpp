#include "filelist/KeptList.h"

#include "common/NativeNames.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "filelist/FileListModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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
        bytes.append(NativeNames::encode(path));
        bytes.append('\0');
    }
    return bytes;
}

// Every entry is an absolute path ended by its NUL. What a damaged list still holds in that form
// is kept; the rest (an entry cut short, a relative or empty one) is not a path that was listed.
Contents decode(QByteArrayView bytes)
{
    Contents contents;
    if (bytes.isEmpty())
        return contents;
    QList<QByteArrayView> entries;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            entries.append(bytes.sliced(start, i - start));
            start = i + 1;
        }
    }
    contents.damaged = start != bytes.size();
    if (entries.isEmpty() || entries.first() != QByteArrayView(kHeader)) {
        contents.damaged = true;
        return contents;
    }
    contents.paths.reserve(entries.size() - 1);
    for (qsizetype i = 1; i < entries.size(); ++i) {
        if (entries[i].startsWith('/'))
            contents.paths.append(NativeNames::decode(entries[i]));
        else
            contents.damaged = true;
    }
    return contents;
}

// Each row that one list has as often as the other has it, in the first list's order.
QStringList without(const QStringList& rows, const QStringList& taken)
{
    QHash<QString, int> left;
    for (const QString& row : taken)
        ++left[row];
    QStringList rest;
    for (const QString& row : rows) {
        auto found = left.find(row);
        if (found != left.end() && found.value() > 0)
            --found.value();
        else
            rest.append(row);
    }
    return rest;
}

// Only a name that no longer leads anywhere counts as gone; a folder closed to the user may
// still hold the file.
bool isGone(const QString& path)
{
    struct stat info {};
    return ::stat(Paths::nativePath(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

QString filePath()
{
    const QFileInfo settings(settingsFilePath());
    return settings.absolutePath() + u'/' + settings.completeBaseName() + QStringLiteral(".filelist");
}

bool write(const QString& file, const QStringList& paths, QString* error)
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

Contents readContents(const QString& file)
{
    QFile in(file);
    if (!in.exists())
        return {};
    if (!in.open(QIODevice::ReadOnly)) {
        Contents unreadable;
        unreadable.readable = false;
        return unreadable;
    }
    if (in.size() > kLargestList) {
        Contents notOurs;
        notOurs.damaged = true;
        return notOurs;
    }
    return decode(in.readAll());
}

QStringList read(const QString& file) { return readContents(file).paths; }

QString setAside(const QString& file)
{
    // QFile::rename never replaces an existing file, so an earlier damaged list stays too.
    const QString base = file + QStringLiteral(".damaged");
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString aside = attempt == 1 ? base : base + u'-' + QString::number(attempt);
        if (QFileInfo::exists(aside))
            continue;
        if (QFile::rename(file, aside))
            return aside;
    }
    return {};
}

void appendRows(FileListModel& list, const QStringList& paths)
{
    RowState missing;
    missing.kind = RowState::Kind::Missing;
    missing.reason = QCoreApplication::translate("KeptList", "The file was not found.");
    for (const QString& path : paths) {
        list.addRow(path);
        if (isGone(path))
            list.setRowState(list.rowCount(), missing);
    }
}

void restore(FileListModel& list, const QString& file) { appendRows(list, read(file)); }

QStringList merge(const QStringList& saved, const QStringList& mine, const QStringList& theirs)
{
    // What the file should hold, counted: theirs less what this window removed, plus what it added.
    const QStringList removed = without(saved, mine);
    const QStringList added = without(mine, saved);
    const QStringList wanted = without(theirs, removed) + added;
    // This window's rows first, as far as they are wanted (another window may have removed one),
    // then the rest in the file's order.
    const QStringList ownRows = without(mine, without(mine, wanted));
    return ownRows + without(wanted, ownRows);
}

} // namespace KeptList
