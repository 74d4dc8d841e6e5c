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
    procedure.step(AddFolderSteps::StartFolderList, [&] { folders.append(folder + u'/'); });
    // The walk hands over each folder of the list in order, read once for both its subfolders and
    // its files; the rows come out as a walk followed by a pass over the list would give them.
    const FolderVisit addFiles = [&](const QString& entry, const FolderReading& reading) {
        // Names hold no separator, so only a folder entry with a doubled one (below the root)
        // gives paths that collapsing changes.
        const bool doubled = entry.contains(QLatin1String("//"));
        const std::vector<FolderReading::FoundFile>* found = nullptr;
        procedure.step(AddFolderSteps::ReadFolderFiles, [&] { return assignValue(found, reading.searchResult()); });
        if (!found)
            return;
        for (const FolderReading::FoundFile& file : *found) {
            if (file.name.startsWith(u'~'))
                continue;
            QString path;
            procedure.step(AddFolderSteps::NameFile, [&] { path = entry + file.name; });
            // A file whose attributes cannot be read any more is listed all the same: its run says
            // what became of it.
            const auto isPlainFile = [&]() -> Expected<bool> {
                if (!reading.fileIsAccessible(file))
                    return false;
                const Expected<bool> hiddenArchive = reading.hasExactly(file, Archive | Hidden);
                if (!hiddenArchive)
                    return hiddenArchive;
                return !*hiddenArchive;
            };
            if (procedure.condition(AddFolderSteps::CheckFileIsPlain, isPlainFile, IfTestFails::GoInside))
                procedure.step(AddFolderSteps::AddFoundFile,
                               [&] { rows.addRow(doubled ? Paths::collapseSeparators(path) : path); });
        }
    };
    return walkFolderTree(folders, true, pattern, addFiles, control);
}

void addAllFilesInChosenFolder(BusyPointer& window, FileRows& rows)
{
    ReportingProcedure procedure(Procedure::AddFolder);
    QString extension;
    QString chosen;
    procedure.step(AddFolderSteps::ChooseExtension, [&] { extension = QStringLiteral("avi"); });
    procedure.step(AddFolderSteps::StoreExtension, [&] { return StoredChoices::Extension.store(extension); });
    procedure.step(AddFolderSteps::AskForFolder, [&] {
        const QString lastFolder = StoredChoices::LastFolder.storedText();
        chosen = browseForFolder(QCoreApplication::translate("FolderWalk", "Please select folder:"), lastFolder);
    });
    if (chosen.isEmpty())
        return;
    procedure.step(AddFolderSteps::StoreChosenFolder, [&] { return StoredChoices::LastFolder.store(chosen); });
    // A conversion run may be under way, with its hourglass up: the add must not end the busy
    // state the run relies on to keep the list from being cleared under it.
    const bool runWasBusy = window.isBusy();
    procedure.step(AddFolderSteps::ShowBusyPointer, [&] { window.setMousePointer(Hourglass); });
    addFolderTreeFiles(chosen, QStringLiteral("*.") + extension, rows, procedure);
    if (!runWasBusy)
        procedure.step(AddFolderSteps::ShowDefaultPointer, [&] { window.setMousePointer(DefaultPointer); });
}

} // namespace FolderWalk
