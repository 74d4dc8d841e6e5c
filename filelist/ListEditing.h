#pragma once

#include <QList>

class BusyPointer;
class FileListModel;

// The user's direct editing of the file list. Both leave the list alone while the window is busy
// (the hourglass: a conversion or a folder add is running and reads or fills the list).
namespace ListEditing {

// Removes the row at selectedPosition (0 when no row is selected); no message either way.
void removeSelectedRow(const BusyPointer& window, FileListModel& list, int selectedPosition);

// Removes the rows at selectedPositions together (the row menu's "Remove", the Delete key).
void removeSelectedRows(const BusyPointer& window, FileListModel& list, const QList<int>& selectedPositions);

// "Clear List": removes every row; failures are reported as onClearListButtonClicked's line 100.
void clearList(const BusyPointer& window, FileListModel& list);

} // namespace ListEditing
