#include "filelist/FolderTreeAdd.h"

#include "common/ErrorReport.h"
#include "common/MainPaths.h"
#include "common/Settings.h"
#include "common/WindowPorts.h"
#include "filelist/FolderFiles.h"
#include "filelist/FolderPicker.h"
#include "filelist/FolderWalk.h"

namespace AddFolder {

void AddFolderTreeFiles(const QString& folder, const QString& pattern, FileRows& rows, ReportingProcedure& procedure)
{
    QStringList folders;
    procedure.step(116, [&] { folders.append(folder + u'/'); });
    procedure.step(118, [&] { GetSubDirectories2016(folders, true); });

    for (const QString& entry : std::as_const(folders)) {
        QString path;
        QStringList names;
        procedure.step(122, [&] { path = entry.chopped(1); });
        procedure.step(124, [&] { names = GetFilesInFolder(path, pattern); });
        for (const QString& name : std::as_const(names)) {
            if (procedure.condition(128, [&] { return name.startsWith(u'~'); }))
                continue;
            QString file;
            procedure.step(130, [&] { file = path + u'/' + name; });
            if (procedure.condition(132, [&] {
                    return FileIsAccessible(file) && FileAttributes(file) != (Archive | Hidden);
                }))
                procedure.step(134, [&] { rows.AddFileRow(Main::CollapseBackslashes(file)); });
        }
    }
}

void AddAllFilesInChosenFolder(BusyPointer& window, FileRows& rows)
{
    ReportingProcedure procedure(LocationText(QStringLiteral("Form1"), QStringLiteral("PushButton3_Click")));
    QString extension;
    QString chosen;
    procedure.step(100, [&] { extension = QStringLiteral("avi"); });
    procedure.step(104, [&] { SaveSetting(SettingKeys::Extension, extension); });
    procedure.step(106, [&] {
        const QString lastFolder = GetSetting(SettingKeys::LastFolder, QString());
        chosen = BrowseForFolder(QStringLiteral("Please select folder:"), lastFolder);
    });
    if (procedure.condition(108, [&] { return chosen.isEmpty(); }))
        return;
    procedure.step(334, [&] { SaveSetting(SettingKeys::LastFolder, chosen); });
    procedure.step(114, [&] { window.setMousePointer(Hourglass); });
    AddFolderTreeFiles(chosen, QStringLiteral("*.") + extension, rows, procedure);
    procedure.step(138, [&] { window.setMousePointer(DefaultPointer); });
}

} // namespace AddFolder
