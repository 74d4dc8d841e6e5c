/*
 * Runs the multiple-selection file dialog and turns what was picked into file-list rows. The
 * picked paths are packed into one NUL-separated text: the folder, then each name. That text is
 * checked against the dialog's result capacity, then split again and joined back into full paths.
 * Each step runs inside the AddFiles reporting procedure, which reports a step that fails.
 */
#include "filelist/FileDialogAdd.h"

#include "common/Dialogs.h"
#include "common/ErrorReport.h"
#include "common/Paths.h"
#include "filelist/FileRows.h"

#include <QCoreApplication>

namespace FileDialogAdd {
namespace {

constexpr QChar kNul = QChar(0);
// The dialog's result buffer, its terminating NULs included.
constexpr qsizetype kResultCapacity = 30000;

QString folderOf(const QString& path)
{
    const QString folder = Paths::folderPart(path);
    // Drops the folder's closing separator unless the folder is a single character, so "/a/x.avi"
    // gives "/a" while "/x.avi" keeps "/".
    return folder.size() > 1 ? folder.chopped(1) : folder;
}

} // namespace

QString dialogResultText(const QStringList& pickedPaths)
{
    // No picks give an empty text, because value(0) of an empty list is empty. One pick gives its
    // path unchanged.
    if (pickedPaths.size() <= 1)
        return pickedPaths.value(0);
    // The dialog picks files of one folder, so every path starts with the first one's folder.
    const QString folder = folderOf(pickedPaths.first());
    // The prefix length includes the separator, so for "/a/x.avi" and "/a/y.avi" the text is "/a",
    // NUL, "x.avi", NUL, "y.avi".
    const qsizetype prefix = Paths::folderPart(pickedPaths.first()).size();
    QString text = folder;
    for (const QString& path : pickedPaths)
        text.append(kNul).append(QStringView(path).mid(prefix));
    return text;
}

void addFilesFromDialog(FileRows& rows)
{
    ReportingProcedure procedure(Procedure::AddFiles);
    QString title;
    QString filter;
    QString result;
    bool tooManyFiles = false;
    procedure.step(AddFilesSteps::NameDialog, [&] {
        title = QCoreApplication::translate("FileDialogAdd", "Add File(s) - Hold Ctrl or Shift to select multiple files");
    });
    procedure.step(AddFilesSteps::FilterDialog,
                   [&] { filter = QCoreApplication::translate("FileDialogAdd", "AVI Files (*.avi)"); });
    procedure.step(AddFilesSteps::AskForFiles, [&] {
        const QStringList picked = Dialogs::current().chooseFiles(title, filter);
        result = dialogResultText(picked);
        // One NUL ends a single path, two end a list.
        tooManyFiles = result.size() + (picked.size() > 1 ? 2 : 1) > kResultCapacity;
    });
    if (tooManyFiles) {
        Dialogs::current().showMessage(QCoreApplication::translate(
            "FileDialogAdd", "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button."));
        return;
    }
    if (result.isEmpty())
        return;
    QStringList parts;
    procedure.step(AddFilesSteps::SplitChoice, [&] { parts = result.split(kNul); });
    // One part means the text held a single whole path, so it is added as is, with no joining or
    // collapsing.
    if (parts.size() == 1) {
        QString path;
        procedure.step(AddFilesSteps::TakeSingleFile, [&] { path = parts.value(0); });
        procedure.step(AddFilesSteps::AddSingleFile, [&] { rows.addRow(path); });
        return;
    }
    // Part 0 is the folder; each later part is one picked name.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString path;
        // With the root folder "/" this join gives a doubled separator, which is why the next step
        // collapses separators.
        procedure.step(AddFilesSteps::JoinFolderAndName, [&] { path = parts.at(0) + u'/' + parts.at(i); });
        procedure.step(AddFilesSteps::CollapseSeparators, [&] { path = Paths::collapseSeparators(path); });
        procedure.step(AddFilesSteps::AddChosenFile, [&] { rows.addRow(path); });
    }
}

} // namespace FileDialogAdd
