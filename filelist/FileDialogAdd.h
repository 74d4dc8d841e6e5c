#pragma once

#include <QStringList>

class FileRows;

namespace FileDialogAdd {

// The text the file dialog hands back for a selection: the one file's path, or the folder (kept
// with its separator only when it is the root) followed by each name, separated by NULs.
QString dialogResultText(const QStringList& pickedPaths);

// "Add AVI File(s)": the multiple-selection file dialog, then one row per picked file. A single
// file is added as returned; several are joined to their folder and collapsed. A selection too
// large for the dialog's 30000-character result adds nothing and says so. Other failures are
// reported as onAddFilesButtonClicked's and the procedure goes on.
void addFilesFromDialog(FileRows& rows);

} // namespace FileDialogAdd
