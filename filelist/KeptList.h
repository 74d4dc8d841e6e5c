#pragma once

#include <QString>
#include <QStringList>

class FileListModel;

// The file list kept from one start to the next: the paths in their order, without states, in a
// file of its own beside the settings file. Paths are stored as their bytes, each ended by a NUL,
// since a file name may hold any other byte, a line break too.
namespace KeptList {

// Where the list is kept: beside the settings file.
QString filePath();

// What a kept list holds. A damaged list (cut short, an entry that is not an absolute path, bytes
// of another kind) gives every entry that can still be read; one that cannot be opened gives none
// and is not called damaged, since it may be whole.
struct Contents {
    QStringList paths;
    bool damaged = false;
    bool readable = true; // false: there is a file that could not be opened
};

// Replaces the kept list with paths as one step: a reader sees the old list or the new one,
// never a part. Returns false with the reason in *error when the list could not be written.
bool write(const QString& file, const QStringList& paths, QString* error = nullptr);

// The kept list's contents; no list gives no paths.
Contents readContents(const QString& file);
// The kept paths that can be read.
QStringList read(const QString& file);

// Moves the file to a free name beside it, so that a list that is written next never replaces
// it. Returns the new name, empty when it could not be moved.
QString setAside(const QString& file);

// Appends paths to the list, a file that is gone meanwhile with the state Missing. The views hear
// of the rows together, as of any other rows added at once.
void appendRows(FileListModel& list, const QStringList& paths);
// Appends the kept paths that can be read to the list.
void restore(FileListModel& list, const QString& file);

// What the list file holds after a window's save: the window's own changes since it last saved
// (its rows then: saved; now: mine) applied to what the file holds now (theirs), which another
// window may have changed meanwhile. The window's rows come first in its order, and the rows only
// the others have after them in the file's order. A path listed several times counts as often.
QStringList merge(const QStringList& saved, const QStringList& mine, const QStringList& theirs);

} // namespace KeptList
