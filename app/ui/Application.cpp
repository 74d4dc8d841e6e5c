#include "app/ui/Application.h"

#include "app/ui/Form1.h"
#include "common/ui/QtDialogs.h"

#include <QApplication>
#include <cstdio>
#include <unistd.h>

int RunClipwend(QApplication& application, const std::function<void(Form1&)>& onShown)
{
    QtDialogs dialogs;
    Dialogs::install(&dialogs);

    Form1 window;
    dialogs.setOwner(&window);
    // Closing the window ends the program at once, even in the middle of a conversion or folder
    // walk: settings are already on disk, and a running converter is left to finish on its own.
    window.setEndProgram([] {
        std::fflush(nullptr);
        ::_exit(0);
    });
    window.Form_Load();
    window.show();
    if (onShown)
        onShown(window);
    const int status = application.exec();
    Dialogs::install(nullptr);
    return status;
}
