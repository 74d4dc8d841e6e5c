#include "filelist/Samples.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "common/ErrorReport.h"
#include "common/MainPaths.h"
#include "common/StoredChoices.h"
#include "filelist/FileRows.h"
#include "filelist/FolderFiles.h"
#include "filelist/Scrambler.h"

#include <QCoreApplication>
#include <QUrl>

namespace Samples {
namespace {

const QString kSeparator = QStringLiteral("|");

QString samplesFolder(const QString& installFolder) { return installFolder + QStringLiteral("/Samples/"); }

} // namespace

QString ScramblingKey() { return StoredChoices::SnapshotKey.value(); }

void RecordSampleFiles() { RecordSampleFilesFrom(AppInfo::InstallFolder()); }

void RecordSampleFilesFrom(const QString& installFolder)
{
    const QString folder = samplesFolder(installFolder);
    QStringList paths;
    for (const QString& name : AddFolder::GetFilesInFolder(folder, QStringLiteral("*.*")))
        paths.append(folder + name);
    StoredChoices::Snapshot.store(ScrambleText(paths.join(kSeparator), ScramblingKey()));
}

void LoadSampleFiles(FileRows& rows)
{
    const QString list = UnscrambleText(StoredChoices::Snapshot.value(), ScramblingKey());
    if (!list.isEmpty()) {
        for (const QString& path : list.split(kSeparator)) {
            if (Main::FileExists(path) && !rows.ListContains(path))
                rows.AddFileRow(path);
        }
    }
    if (Dialogs::current().askYesNo(QCoreApplication::translate(
            "Samples",
            "Would you like this software to open the folder where these sample files are stored (so that you can view "
            "them before working with them)?")))
        Dialogs::current().openLocal(samplesFolder(AppInfo::InstallFolder()));
}

void LoadSampleFilesReporting(FileRows& rows)
{
    ReportingProcedure procedure(LocationText(QStringLiteral("Form1"), QStringLiteral("PushButton8_Click")));
    procedure.step(100, [&] { LoadSampleFiles(rows); });
}

} // namespace Samples
