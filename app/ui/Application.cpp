#include "app/ui/Application.h"

#include "app/ui/Form1.h"
#include "cli/CommandLine.h"
#include "common/Translations.h"
#include "common/ui/QtDialogs.h"
#include "convert/UnfinishedFiles.h"
#include "filelist/DropHandling.h"
#include "filelist/FileListModel.h"

#include <QApplication>
#include <cstdio>
#include <unistd.h>

int RunClipwend(QApplication& application, const QStringList& openPaths, const std::function<void(Form1&)>& onShown)
{
    Translations::Install();
    QtDialogs dialogs;
    Dialogs::install(&dialogs);

    Form1 window;
    dialogs.setOwner(&window);
    // Closing the window ends the program at once, even in the middle of a conversion or folder
    // walk: settings are already on disk, and a running converter is left to finish on its own.
    // Its unfinished output goes, though: it would never be completed or published.
    window.setEndProgram([] {
        UnfinishedFiles::RemoveAll();
        std::fflush(nullptr);
        ::_exit(0);
    });
    window.Form_Load();
    window.show();
    // The paths go in once the window is up, as a drop would: a long folder walk then shows its
    // window (the walk lets events through), and closing it mid-walk ends the program as usual.
    if (!openPaths.isEmpty())
        DropHandling::AddDroppedItems(window.fileList(), CommandLine::AbsolutePaths(openPaths));
    if (onShown)
        onShown(window);
    const int status = application.exec();
    Dialogs::install(nullptr);
    return status;
}
