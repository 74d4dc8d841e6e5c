#pragma once

#include <QStringList>
#include <functional>

class MainWindow;
class QApplication;

// Starts Clipwend in a running QApplication: the dialogs, the main window and its start-up, the
// paths it was opened with, then the event loop. openPaths are the files and folders named on the
// command line (or handed over by a file manager's "Open With"); they reach the list exactly as a
// drop of them would. onShown runs once the window is shown and filled (tools measure or capture
// it there).
int runClipwend(QApplication& application, const QStringList& openPaths, const std::function<void(MainWindow&)>& onShown = {});
inline int runClipwend(QApplication& application, const std::function<void(MainWindow&)>& onShown = {})
{
    return runClipwend(application, QStringList(), onShown);
}
