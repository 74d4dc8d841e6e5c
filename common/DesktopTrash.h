#pragma once

#include "common/Expected.h"
#include "common/FileIdentity.h"

#include <QString>
#include <optional>

// The desktop's trash, in the freedesktop.org trash layout that desktops share, so that a file
// manager's Restore and other trash tools find what is put there and put it back where it was: the
// home trash ($XDG_DATA_HOME/Trash) for a file on the home trash's file system, else the trash at
// the top of the file's own file system ($topdir/.Trash/$uid when the administrator provides a
// sticky .Trash, else $topdir/.Trash-$uid). A file only ever goes there by one rename within its
// file system: a trash elsewhere is a refusal, never a copy.
namespace DesktopTrash {

// Moves the regular file at path into its file system's trash: its .trashinfo is written first
// under a free name, then the file is renamed into files/ under the same name; when that rename
// fails, the .trashinfo goes again. With expected, a file that turns out after the rename to be
// another one than the caller checked (replaced in the meantime) is put back where it was and
// refused. Returns the file's path in the trash, or why it stays where it is.
Expected<QString> moveToTrash(const QString& path, const std::optional<FileIdentity>& expected = std::nullopt);

// The name a file gets in the trash when number - 1 files of its name are there already:
// "clip.avi", "clip.2.avi", "clip.3.avi"; "notes", "notes.2" without an extension.
QString trashName(const QString& fileName, int number);

} // namespace DesktopTrash
