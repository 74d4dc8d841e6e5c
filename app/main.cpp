#include "app/Form1.h"
#include "common/QtDialogs.h"

#include <QApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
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
    return application.exec();
}
