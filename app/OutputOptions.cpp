#include "app/OutputOptions.h"

#include "common/ErrorReport.h"
#include "common/StoredChoices.h"
#include "filelist/FolderPicker.h"

#include <QCoreApplication>

namespace OutputOptions {

void saveOptionStates(bool option1Chosen, bool option2Chosen)
{
    StoredChoices::SaveToFolder.store(option1Chosen);
    StoredChoices::SaveBesideSource.store(option2Chosen);
}

void saveOutputFolderText(const QString& text) { StoredChoices::OutputFolder.store(text); }

void saveQuality(int percent) { StoredChoices::Quality.store(percent); }

void browseForOutputFolder(const std::function<void(const QString&)>& setFolderText)
{
    ReportingProcedure procedure(locationText(QStringLiteral("Form1"), QStringLiteral("PushButton5_Click")));
    QString chosen;
    procedure.step(100, [&] {
        const QString remembered = StoredChoices::LastFolderDot.value();
        chosen = FolderWalk::browseForFolder(QCoreApplication::translate("FolderWalk", "Please select folder:"), remembered);
    });
    if (procedure.condition(102, [&] { return chosen.isEmpty(); }))
        return;
    procedure.step(104, [&] { StoredChoices::LastFolderDot.store(chosen); });
    // The root already ends in "/"; any other folder gets one.
    if (procedure.condition(104, [&] { return !chosen.endsWith(QLatin1Char('/')); }))
        procedure.step(106, [&] { setFolderText(chosen + QLatin1Char('/')); });
    else
        procedure.step(108, [&] { setFolderText(chosen); });
}

} // namespace OutputOptions
