#pragma once

class FileListModel;

// What the row menu does with one row: the desktop opens the file's folder or plays the MP4
// through the dialogs seam, as it would for a click in the file manager.
namespace RowActions {

// Opens the folder of the row's MP4 when it has one, else the folder of its source.
void openContainingFolder(const FileListModel& list, int position);

// Hands the row's MP4 to the desktop's player; nothing when the row has none.
void play(const FileListModel& list, int position);

} // namespace RowActions
