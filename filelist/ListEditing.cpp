/*
 * Edits the file list at the user's request; each function returns at once while the window is
 * busy, so a running conversion or folder add keeps the list it reads or fills.
 */
#include "filelist/ListEditing.h"

#include "common/BusyPointer.h"
#include "common/ErrorReport.h"
#include "filelist/FileListModel.h"

namespace ListEditing {

void removeSelectedRow(const BusyPointer& window, FileListModel& list, int selectedPosition)
{
    // Positions count from 1, so 0 (no row selected) or less removes nothing, and an empty list
    // has nothing to remove.
    if (window.isBusy() || list.rowCount() == 0 || selectedPosition < 1)
        return;
    list.removeRowAt(selectedPosition);
}

void removeSelectedRows(const BusyPointer& window, FileListModel& list, const QList<int>& selectedPositions)
{
    if (window.isBusy())
        return;
    list.removePositions(selectedPositions);
}

void clearList(const BusyPointer& window, FileListModel& list)
{
    ReportingProcedure procedure(Procedure::ClearList);
    if (window.isBusy())
        return;
    procedure.step(ClearListSteps::ClearRows, [&] { list.clear(); });
}

} // namespace ListEditing
