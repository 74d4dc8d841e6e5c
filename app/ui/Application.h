#pragma once

#include <functional>

class Form1;
class QApplication;

// Starts Clipwend in a running QApplication: the dialogs, the main window and its start-up, then
// the event loop. onShown runs once the window is shown (tools measure or capture it there).
int RunClipwend(QApplication& application, const std::function<void(Form1&)>& onShown = {});
