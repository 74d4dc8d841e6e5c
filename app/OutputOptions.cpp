#include "app/OutputOptions.h"

#include "common/ErrorReport.h"
#include "common/StoredChoices.h"
#include "filelist/FolderPicker.h"

#include <QCoreApplication>

namespace OutputOptions {

Expected<void> saveOptionStates(bool option1Chosen, bool option2Chosen)
{
    const Expected<void> first = StoredChoices::SaveToFolder.store(option1Chosen);
    const Expected<void> second = StoredChoices::SaveBesideSource.store(option2Chosen);
    return first ? second : first;
}

Expected<void> saveOutputFolderText(const QString& text) { return StoredChoices::OutputFolder.store(text); }

Expected<void> saveQuality(int percent) { return StoredChoices::Quality.store(percent); }

void browseForOutputFolder(const std::function<void(const QString&)>& setFolderText)
{
    ReportingProcedure procedure(Procedure::ChooseOutputFolder);
    QString chosen;
    procedure.step(ChooseOutputFolderSteps::AskForFolder, [&] {
        const QString remembered = StoredChoices::LastFolderDot.storedText();
        chosen = FolderWalk::browseForFolder(QCoreApplication::translate("FolderWalk", "Please select folder:"), remembered);
    });
    if (chosen.isEmpty())
        return;
    procedure.step(ChooseOutputFolderSteps::StoreChosenFolder, [&] { return StoredChoices::LastFolderDot.store(chosen); });
    // The root already ends in "/"; any other folder gets one.
    if (!chosen.endsWith(QLatin1Char('/')))
        procedure.step(ChooseOutputFolderSteps::ShowFolderWithSeparator, [&] { setFolderText(chosen + QLatin1Char('/')); });
    else
        procedure.step(ChooseOutputFolderSteps::ShowFolder, [&] { setFolderText(chosen); });
}

} // namespace OutputOptions
