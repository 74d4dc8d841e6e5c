#include "app/ui/Application.h"

#include "app/ui/Form1.h"
#include "common/NativeNames.h"
#include "common/ui/QtDialogs.h"
#include "convert/UnfinishedFiles.h"
#include "filelist/DropHandling.h"
#include "filelist/FileListModel.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

// The current folder as bytes: QDir::currentPath() would lose a folder name that is not UTF-8.
// Empty when the folder is gone (removed while the shell stood in it).
QString CurrentFolder()
{
    std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? NativeNames::Decode(folder.get()) : QString();
}

// Joins a relative path onto the current folder and drops the "." and empty parts a shell user
// types ("./clip.avi", "dir//clip.avi"). A ".." stays: after a linked folder it leads where the
// link's target lies, which only the file system knows, and the row must name what a user chose.
QString Absolute(const QString& path, const QString& currentFolder)
{
    const QString joined = path.startsWith(QLatin1Char('/')) ? path : currentFolder + QLatin1Char('/') + path;
    QStringList parts;
    for (const QString& part : joined.split(QLatin1Char('/')))
        if (!part.isEmpty() && part != QLatin1String("."))
            parts.append(part);
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// The paths as a drop carries them: absolute, a relative one taken against the current folder,
// names with their exact bytes. An empty argument names nothing and is left out.
QStringList AbsoluteOpenPaths(const QStringList& paths)
{
    QStringList absolute;
    QString currentFolder;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        if (!path.startsWith(QLatin1Char('/'))) {
            if (currentFolder.isEmpty())
                currentFolder = CurrentFolder();
            // Without a current folder a relative path leads nowhere, and a drop skips such a path.
            if (currentFolder.isEmpty())
                continue;
        }
        absolute.append(Absolute(path, currentFolder));
    }
    return absolute;
}

} // namespace

int RunClipwend(QApplication& application, const QStringList& openPaths, const std::function<void(Form1&)>& onShown)
{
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
        DropHandling::AddDroppedItems(window.fileList(), AbsoluteOpenPaths(openPaths));
    if (onShown)
        onShown(window);
    const int status = application.exec();
    Dialogs::install(nullptr);
    return status;
}
