#include "filelist/ListEditing.h"

#include "common/BusyPointer.h"
#include "common/ErrorReport.h"
#include "filelist/FileListModel.h"

namespace ListEditing {

void RemoveSelectedRow(const BusyPointer& window, FileListModel& list, int selectedPosition)
{
    if (window.isBusy() || list.rowCount() == 0 || selectedPosition < 1)
        return;
    list.removeRowAt(selectedPosition);
}

void RemoveSelectedRows(const BusyPointer& window, FileListModel& list, const QList<int>& selectedPositions)
{
    if (window.isBusy())
        return;
    list.removePositions(selectedPositions);
}

void ClearList(const BusyPointer& window, FileListModel& list)
{
    ReportingProcedure procedure(LocationText(QStringLiteral("Form1"), QStringLiteral("PushButton7_Click")));
    if (procedure.condition(100, [&] { return window.isBusy(); }))
        return;
    procedure.step(100, [&] { list.clear(); });
}

} // namespace ListEditing
