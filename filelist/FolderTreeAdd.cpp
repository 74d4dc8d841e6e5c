#include "filelist/FolderTreeAdd.h"

#include "common/BusyPointer.h"
#include "common/ErrorReport.h"
#include "common/Paths.h"
#include "common/StoredChoices.h"
#include "filelist/FileRows.h"
#include "filelist/FolderFiles.h"
#include "filelist/FolderPicker.h"

#include <QCoreApplication>

namespace FolderWalk {

bool addFolderTreeFiles(const QString& folder, const QString& pattern, FileRows& rows, ReportingProcedure& procedure,
                        const WalkControl& control)
{
    QStringList folders;
    procedure.step(116, [&] { folders.append(folder + u'/'); });
    // The walk hands over each folder of the list in order, read once for both its subfolders and
    // its files; the rows come out as a walk followed by a pass over the list would give them.
    const FolderVisit addFiles = [&](const QString& entry, const FolderReading& reading) {
        // Names hold no separator, so only a folder entry with a doubled one (below the root)
        // gives paths that collapsing changes.
        const bool doubled = entry.contains(QLatin1String("//"));
        const std::vector<FolderReading::FoundFile>* found = nullptr;
        procedure.step(124, [&] { found = &reading.searchResult(); });
        if (!found)
            return;
        for (const FolderReading::FoundFile& file : *found) {
            if (procedure.condition(128, [&] { return file.name.startsWith(u'~'); }))
                continue;
            QString path;
            procedure.step(130, [&] { path = entry + file.name; });
            if (procedure.condition(
                    132, [&] { return reading.fileIsAccessible(file) && !reading.hasExactly(file, Archive | Hidden); }))
                procedure.step(134, [&] { rows.addRow(doubled ? Paths::collapseSeparators(path) : path); });
        }
    };
    return walkFolderTree(folders, true, pattern, addFiles, control);
}

void addAllFilesInChosenFolder(BusyPointer& window, FileRows& rows)
{
    ReportingProcedure procedure(locationText(QStringLiteral("Form1"), QStringLiteral("PushButton3_Click")));
    QString extension;
    QString chosen;
    procedure.step(100, [&] { extension = QStringLiteral("avi"); });
    procedure.step(104, [&] { StoredChoices::Extension.store(extension); });
    procedure.step(106, [&] {
        const QString lastFolder = StoredChoices::LastFolder.value();
        chosen = browseForFolder(QCoreApplication::translate("FolderWalk", "Please select folder:"), lastFolder);
    });
    if (procedure.condition(108, [&] { return chosen.isEmpty(); }))
        return;
    procedure.step(334, [&] { StoredChoices::LastFolder.store(chosen); });
    // A conversion run may be under way, with its hourglass up: the add must not end the busy
    // state the run relies on to keep the list from being cleared under it.
    const bool runWasBusy = window.isBusy();
    procedure.step(114, [&] { window.setMousePointer(Hourglass); });
    addFolderTreeFiles(chosen, QStringLiteral("*.") + extension, rows, procedure);
    if (!runWasBusy)
        procedure.step(138, [&] { window.setMousePointer(DefaultPointer); });
}

} // namespace FolderWalk
