#include "filelist/RowActions.h"

#include "common/Dialogs.h"
#include "common/MainPaths.h"
#include "common/NativeNames.h"
#include "filelist/FileListModel.h"

#include <QUrl>

namespace RowActions {
namespace {

// A name that is not UTF-8 travels as its own bytes, percent-encoded, as a file manager sends it.
QUrl fileUrl(const QString& path)
{
    if (!NativeNames::HasEscapedBytes(path))
        return QUrl::fromLocalFile(path);
    return QUrl::fromEncoded("file://" + Main::NativePath(path).toPercentEncoding("/"));
}

} // namespace

void OpenContainingFolder(const FileListModel& list, int position)
{
    if (position < 1 || position > list.rowCount())
        return;
    const QString output = list.rowState(position).output;
    const QString file = output.isEmpty() ? list.rowText(position) : output;
    Dialogs::current().openUrl(fileUrl(Main::GetFolderPart(file)));
}

void Play(const FileListModel& list, int position)
{
    const QString output = list.rowState(position).output;
    if (!output.isEmpty())
        Dialogs::current().openUrl(fileUrl(output));
}

} // namespace RowActions
