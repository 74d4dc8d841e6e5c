#include "filelist/Samples.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "common/ErrorReport.h"
#include "common/Paths.h"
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

QString scramblingKey() { return StoredChoices::SnapshotKey.value(); }

void recordSampleFiles() { recordSampleFilesFrom(AppInfo::installFolder()); }

void recordSampleFilesFrom(const QString& installFolder)
{
    const QString folder = samplesFolder(installFolder);
    QStringList paths;
    for (const QString& name : FolderWalk::filesInFolder(folder, QStringLiteral("*.*")))
        paths.append(folder + name);
    StoredChoices::Snapshot.store(scrambleText(paths.join(kSeparator), scramblingKey()));
}

void loadSampleFiles(FileRows& rows)
{
    const QString list = unscrambleText(StoredChoices::Snapshot.value(), scramblingKey());
    if (!list.isEmpty()) {
        for (const QString& path : list.split(kSeparator)) {
            if (Paths::fileExists(path) && !rows.contains(path))
                rows.addRow(path);
        }
    }
    if (Dialogs::current().askYesNo(QCoreApplication::translate(
            "Samples",
            "Would you like this software to open the folder where these sample files are stored (so that you can view "
            "them before working with them)?")))
        Dialogs::current().openLocal(samplesFolder(AppInfo::installFolder()));
}

void loadSampleFilesReporting(FileRows& rows)
{
    ReportingProcedure procedure(locationText(QStringLiteral("Form1"), QStringLiteral("PushButton8_Click")));
    procedure.step(100, [&] { loadSampleFiles(rows); });
}

} // namespace Samples
