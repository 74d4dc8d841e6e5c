/*
 * Row menu actions: each reads the row's state and hands a path to the current dialogs' openLocal.
 */
#include "filelist/RowActions.h"

#include "common/Dialogs.h"
#include "common/Paths.h"
#include "filelist/FileListModel.h"

namespace RowActions {

void openContainingFolder(const FileListModel& list, int position)
{
    if (position < 1 || position > list.rowCount())
        return;
    const QString output = list.rowState(position).output;
    // A row without an MP4 falls back to its source path, so the folder opened is the source's.
    const QString file = output.isEmpty() ? list.rowText(position) : output;
    Dialogs::current().openLocal(Paths::folderPart(file));
}

void play(const FileListModel& list, int position)
{
    const QString output = list.rowState(position).output;
    if (!output.isEmpty())
        Dialogs::current().openLocal(output);
}

} // namespace RowActions
