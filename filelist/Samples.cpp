/*
 * Records the shipped samples' paths as one scrambled setting and later restores them into the
 * list; the stored text must be unscrambled with the same key that scrambled it.
 */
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

QString scramblingKey() { return StoredChoices::SnapshotKey.storedText(); }

Expected<void> recordSampleFiles() { return recordSampleFilesFrom(AppInfo::installFolder()); }

Expected<void> recordSampleFilesFrom(const QString& installFolder)
{
    const QString folder = samplesFolder(installFolder);
    // "*.*" matches every name, with or without a dot; a failed listing returns its failure
    // without storing anything.
    const Expected<QStringList> names = FolderWalk::filesInFolder(folder, QStringLiteral("*.*"));
    if (!names)
        return names.failure();
    QStringList paths;
    for (const QString& name : *names)
        paths.append(folder + name);
    // Paths are joined by "|" before scrambling, and loading splits on the same separator.
    const Expected<QString> scrambled = scrambleText(paths.join(kSeparator), scramblingKey());
    if (!scrambled)
        return scrambled.failure();
    return StoredChoices::Snapshot.store(*scrambled);
}

Expected<void> loadSampleFiles(FileRows& rows)
{
    const Expected<QString> unscrambled = unscrambleText(StoredChoices::Snapshot.storedText(), scramblingKey());
    if (!unscrambled)
        return unscrambled.failure();
    const QString& list = *unscrambled;
    // An empty stored list adds nothing, but the user is still asked about opening the folder.
    if (!list.isEmpty()) {
        for (const QString& path : list.split(kSeparator)) {
            // Skips samples deleted since recording and paths already listed, so loading twice
            // adds no duplicates.
            if (Paths::fileExists(path) && !rows.contains(path))
                rows.addRow(path);
        }
    }
    // The folder offered is the running installation's Samples/, not one derived from the stored
    // paths.
    if (Dialogs::current().askYesNo(QCoreApplication::translate(
            "Samples",
            "Would you like this software to open the folder where these sample files are stored (so that you can view "
            "them before working with them)?")))
        Dialogs::current().openLocal(samplesFolder(AppInfo::installFolder()));
    return {};
}

void loadSampleFilesReporting(FileRows& rows)
{
    ReportingProcedure procedure(Procedure::LoadSamples);
    procedure.step(LoadSamplesSteps::LoadSamples, [&] { return loadSampleFiles(rows); });
}

} // namespace Samples
