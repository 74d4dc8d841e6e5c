#pragma once

#include <QString>
#include <QStringList>

class FileListModel;

// The file list kept from one start to the next: the paths in their order, without states, in a
// file of its own beside the settings file. Paths are stored as their bytes, each ended by a NUL,
// since a file name may hold any other byte, a line break too.
namespace KeptList {

// Where the list is kept: beside the settings file.
QString FilePath();

// Replaces the kept list with paths as one step: a reader sees the old list or the new one,
// never a part. Returns false with the reason in *error when the list could not be written.
bool Write(const QString& file, const QStringList& paths, QString* error = nullptr);

// The kept paths; empty when there is no list, or it cannot be read or is not one of ours.
QStringList Read(const QString& file);

// Appends the kept paths to the list, a file that is gone meanwhile with the state Missing. The
// views hear of the rows together, as of any other rows added at once.
void Restore(FileListModel& list, const QString& file);

// Writes the list's paths, ignoring the states.
bool Keep(const FileListModel& list, const QString& file, QString* error = nullptr);

// Keeps the list in FilePath() as the window closes. The program is ending, so a failure is only
// logged: a box would hold up the close for something the user can no longer change.
void KeepAtClose(const FileListModel& list);

} // namespace KeptList
