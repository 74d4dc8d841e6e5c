#include "app/ui/Application.h"

#include "app/ui/Form1.h"
#include "cli/CommandLine.h"
#include "common/StopSignals.h"
#include "common/Translations.h"
#include "common/ui/QtDialogs.h"
#include "convert/ChildProcess.h"
#include "convert/UnfinishedFiles.h"
#include "filelist/DropHandling.h"
#include "filelist/FileListModel.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// How long a converter may take to end by itself once asked to; after that it is killed. Its
// output is removed either way, so there is nothing to wait for beyond a tidy end.
constexpr int kConverterGraceMs = 1000;

// However the window's program ends, its converters end with it and their unfinished files go,
// as after Ctrl+C on the command line: a converter left running would burn the processor for an
// output nobody will see, or write it to its full size under a hidden name.
void endConversions()
{
    ChildProcess::StopAllAndWait(kConverterGraceMs);
    UnfinishedFiles::RemoveAll();
}

[[noreturn]] void endProgram(int status)
{
    endConversions();
    std::fflush(nullptr);
    ::_exit(status);
}

// A lost display makes Qt end the program through exit(), from deep inside the event loop.
void endConversionsAtExit()
{
    static const bool registered = std::atexit(endConversions) == 0;
    (void)registered;
}

} // namespace

int RunClipwend(QApplication& application, const QStringList& openPaths, const std::function<void(Form1&)>& onShown)
{
    Translations::Install();
    QtDialogs dialogs;
    Dialogs::install(&dialogs);

    Form1 window;
    dialogs.setOwner(&window);
    // Closing the window ends the program at once, even in the middle of a conversion or folder
    // walk: settings are already on disk. A stop signal ends it the same way, with the status a
    // shell expects of a program ended by that signal.
    window.setEndProgram([] { endProgram(0); });
    const StopSignals stopSignals([](int signalNumber) { endProgram(128 + signalNumber); });
    endConversionsAtExit();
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
