/*
 * Opens the installed user guide under the OpenHelp procedure, so a failure is reported as its
 * step. openHelpPage supplies the program's install folder, and openHelpPageFrom takes any folder.
 */
#include "app/Help.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "common/ErrorReport.h"
#include "common/Paths.h"

#include <QCoreApplication>

namespace Help {

void openHelpPage() { openHelpPageFrom(AppInfo::installFolder()); }

void openHelpPageFrom(const QString& installFolder)
{
    ReportingProcedure procedure(Procedure::OpenHelp);
    procedure.step(OpenHelpSteps::OpenUserGuide, [&] {
        // Looked up by the name's bytes, which need not be UTF-8.
        const QString guide = AppInfo::userGuidePath(installFolder);
        // A path that exists but is a folder counts as missing and gets the message.
        if (Paths::fileExists(guide) && !Paths::folderExists(guide))
            Dialogs::current().openLocal(guide);
        else
            Dialogs::current().showMessage(
                QCoreApplication::translate("Help",
                                            "The user guide is missing: there is no %1. Installing Clipwend again "
                                            "brings it back.")
                    .arg(guide));
    });
}

} // namespace Help
