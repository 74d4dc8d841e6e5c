#pragma once

#include "filelist/FolderWalk.h"

#include <QString>

class BusyPointer;
class FileRows;
class ReportingProcedure;

namespace FolderWalk {

// Appends every file of the folder's tree that matches the pattern: the folder first, then the
// folders below it level by level, each folder's files in name order. Names beginning with "~"
// and files that are exactly Archive+Hidden (dot-files) are skipped, every other file that opens
// is appended with its separators collapsed. No duplicate test. The statements report through
// the caller's procedure (lines 116 to 136) and go on with the next. The control may stop the
// walk early (false is returned then, the rows found so far stay) and hear of folders closed to us.
bool addFolderTreeFiles(const QString& folder, const QString& pattern, FileRows& rows, ReportingProcedure& procedure,
                        const WalkControl& control = {});

// "Add All AVI File(s) In Folder": writes "Extension", asks for a folder (preselecting
// "LastFolder"), remembers the choice, and adds the folder's AVI files under the hourglass.
// Failures are reported as onAddFolderButtonClicked's and the procedure goes on.
void addAllFilesInChosenFolder(BusyPointer& window, FileRows& rows);

} // namespace FolderWalk
