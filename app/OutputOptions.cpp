/*
 * Stores the output choices through StoredChoices, asks once before the trash tick is allowed, and
 * runs the folder browse. Each store returns an Expected, so callers can report a failed write.
 * confirmTrashSource stores the agreement only after a Yes, and browseForOutputFolder runs asking,
 * storing and showing as steps of one reported procedure.
 */
#include "app/OutputOptions.h"

#include "common/Dialogs.h"
#include "common/ErrorReport.h"
#include "common/StoredChoices.h"
#include "filelist/FolderPicker.h"

#include <QCoreApplication>

namespace OutputOptions {

Expected<void> saveOptionStates(bool option1Chosen, bool option2Chosen)
{
    const Expected<void> first = StoredChoices::SaveToFolder.store(option1Chosen);
    const Expected<void> second = StoredChoices::SaveBesideSource.store(option2Chosen);
    // If the first store failed, its failure is returned; otherwise the second's result is,
    // success or failure.
    return first ? second : first;
}

Expected<void> saveOutputFolderText(const QString& text) { return StoredChoices::OutputFolder.store(text); }

Expected<void> saveQuality(int percent) { return StoredChoices::Quality.store(percent); }

QString trashSourceQuestion()
{
    return QCoreApplication::translate(
        "OutputOptions",
        "Move each AVI file to the trash once it is converted?\n\n"
        "An AVI file goes to the desktop's trash only when its MP4 is proven complete and as long as the AVI, and the "
        "AVI is unchanged since it was converted. Files converted in part, failed or stopped stay where they are. The "
        "space comes free when the trash is emptied; until then the file manager's Restore puts an AVI file back.");
}

bool confirmTrashSource(bool ticked)
{
    if (!ticked)
        return false;
    // A stored Yes skips the question; a value that cannot be read counts as not agreed.
    if (StoredChoices::TrashSourceAgreed.value().valueOr(false))
        return true;
    if (!Dialogs::current().askYesNo(trashSourceQuestion(), Dialogs::Default::No))
        return false;
    // A store that cannot be written is told by the tick's own store right after.
    (void)StoredChoices::TrashSourceAgreed.store(true);
    return true;
}

void browseForOutputFolder(const std::function<void(const QString&)>& setFolderText)
{
    ReportingProcedure procedure(Procedure::ChooseOutputFolder);
    QString chosen;
    procedure.step(ChooseOutputFolderSteps::AskForFolder, [&] {
        const QString remembered = StoredChoices::LastFolderDot.storedText();
        chosen = FolderWalk::browseForFolder(QCoreApplication::translate("FolderWalk", "Please select folder:"), remembered);
    });
    // Cancel gives an empty path, so nothing is stored or shown.
    if (chosen.isEmpty())
        return;
    // The chosen folder is stored under the key the picker opens at, before it is shown in the
    // field.
    procedure.step(ChooseOutputFolderSteps::StoreChosenFolder, [&] { return StoredChoices::LastFolderDot.store(chosen); });
    // The root already ends in "/"; any other folder gets one.
    if (!chosen.endsWith(QLatin1Char('/')))
        procedure.step(ChooseOutputFolderSteps::ShowFolderWithSeparator, [&] { setFolderText(chosen + QLatin1Char('/')); });
    else
        procedure.step(ChooseOutputFolderSteps::ShowFolder, [&] { setFolderText(chosen); });
}

} // namespace OutputOptions
