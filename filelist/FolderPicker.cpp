#include "filelist/FolderPicker.h"

#include "common/Dialogs.h"
#include "common/Paths.h"

namespace FolderWalk {

QString browseForFolder(const QString& title, const QString& initialFolder)
{
    // A remembered folder that is gone leaves the picker at its default place.
    const QString start = Paths::folderExists(initialFolder) ? initialFolder : QString();
    return Dialogs::current().chooseFolder(title, start);
}

} // namespace FolderWalk
