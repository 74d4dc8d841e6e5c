#include "app/ui/Application.h"

#include "app/ui/MainWindow.h"
#include "cli/CommandLine.h"
#include "common/StopSignals.h"
#include "common/Translations.h"
#include "common/ui/QtDialogs.h"
#include "convert/ChildProcess.h"
#include "convert/UnfinishedFiles.h"
#include "filelist/DropHandling.h"
#include "filelist/FileListModel.h"

#include <QApplication>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// How long a converter may take to end by itself once asked to; after that it is killed. Its
// output is removed either way, so there is nothing to wait for beyond a tidy end.
constexpr int kConverterGraceMs = 1000;
// How long the run's workers may take, once their converters have ended, to let go of their
// sources (a flush of the disk at most).
constexpr int kWorkersAfterStopMs = 5000;

// The window whose run the program's end stops; set while runClipwend has it.
MainWindow* g_window = nullptr;

// However the window's program ends, its converters end with it and their unfinished files go,
// as after Ctrl+C on the command line: a converter left running would burn the processor for an
// output nobody will see, or write it to its full size under a hidden name. The run is stopped
// first, so no worker takes up another source, and its workers are waited for, so none still
// works while the program's objects are torn down.
void endConversions()
{
    const bool hasRun =
        g_window && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (hasRun)
        g_window->stopRunForEnd(kConverterGraceMs);
    ChildProcess::stopAllAndWait(kConverterGraceMs);
    if (hasRun)
        g_window->stopRunForEnd(kWorkersAfterStopMs);
    UnfinishedFiles::removeAll();
}

[[noreturn]] void endProgram(int status)
{
    endConversions();
    // The list is written a moment after each change; what changed in that moment is written now.
    if (g_window && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        g_window->keepListNow();
    std::fflush(nullptr);
    ::_exit(status);
}

// Another way to exit() than a lost display: at least the converters and files go.
void endConversionsAtExit()
{
    static const bool registered = std::atexit(endConversions) == 0;
    (void)registered;
}

// A lost display (the X server ended, or closed our connection) makes Qt end the program through
// exit(), whose handlers free memory the run's workers still use. Qt warns first, on the window's
// thread, with the connection already broken: the program ends there, its own way, with the status
// Qt would have given.
QtMessageHandler g_passMessageOn = nullptr;

bool displayLost()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() && xcb_connection_has_error(x11->connection()) != 0;
}

void endOnLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_passMessageOn(type, context, message);
    if (type != QtWarningMsg || !QCoreApplication::instance()
        || QThread::currentThread() != QCoreApplication::instance()->thread() || !displayLost())
        return;
    static std::atomic<bool> ending = false;
    if (!ending.exchange(true))
        endProgram(1);
}

} // namespace

int runClipwend(QApplication& application, const QStringList& openPaths, const std::function<void(MainWindow&)>& onShown)
{
    Translations::install();
    QtDialogs dialogs;
    Dialogs::install(&dialogs);

    MainWindow window;
    dialogs.setOwner(&window);
    struct EndStopsRun {
        explicit EndStopsRun(MainWindow& window) { g_window = &window; }
        ~EndStopsRun() { g_window = nullptr; }
    } endStopsRun(window);
    // Closing the window ends the program at once, even in the middle of a conversion or folder
    // walk: settings are already on disk. A stop signal ends it the same way, with the status a
    // shell expects of a program ended by that signal.
    window.setEndProgram([] { endProgram(0); });
    const StopSignals stopSignals([](int signalNumber) { endProgram(128 + signalNumber); });
    endConversionsAtExit();
    window.startUp();
    window.show();
    // The paths go in once the window is up, as a drop would: a long folder walk then shows its
    // window (the walk lets events through), and closing it mid-walk ends the program as usual.
    if (!openPaths.isEmpty())
        DropHandling::addDroppedItems(window.fileList(), CommandLine::absolutePaths(openPaths));
    if (onShown)
        onShown(window);
    g_passMessageOn = qInstallMessageHandler(endOnLostDisplay);
    const int status = application.exec();
    qInstallMessageHandler(g_passMessageOn);
    Dialogs::install(nullptr);
    return status;
}
