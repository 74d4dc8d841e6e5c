// Prints, one per line, the rows that "Load Sample/Example Files" puts in the list, read from the
// settings folder in XDG_CONFIG_HOME as another copy of the program left it. The package test
// starts the unpacked program first and then asks this what it recorded, so the samples are
// loaded by the program's own code rather than by a second reading of the stored form.
#include "ScriptedDialogs.h"
#include "app/ui/MainWindow.h"
#include "filelist/FileListModel.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    ScriptedDialogs dialogs; // answers No to any question, so nothing is opened or changed
    MainWindow window;       // no startUp: the settings stay as the unpacked program wrote them
    window.onLoadSamplesButtonClicked();
    for (const ScriptedDialogs::Shown& shown : dialogs.shown)
        std::fprintf(stderr, "box: %s\n", qPrintable(shown.text));
    for (const QString& path : window.fileList().paths())
        std::printf("%s\n", path.toLocal8Bit().constData());
    return 0;
}
