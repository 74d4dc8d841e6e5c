#include "filelist/FolderPicker.h"

#include "common/Dialogs.h"
#include "common/MainPaths.h"

namespace AddFolder {

QString BrowseForFolder(const QString& title, const QString& initialFolder)
{
    // A remembered folder that is gone leaves the picker at its default place.
    const QString start = Main::FolderExists(initialFolder) ? initialFolder : QString();
    return Dialogs::current().chooseFolder(title, start);
}

} // namespace AddFolder
