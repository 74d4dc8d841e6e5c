#include "app/Help.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "common/ErrorReport.h"
#include "common/MainPaths.h"

#include <QCoreApplication>

namespace Help {

void OpenHelpPage() { OpenHelpPageFrom(AppInfo::InstallFolder()); }

void OpenHelpPageFrom(const QString& installFolder)
{
    ReportingProcedure procedure(LocationText(QStringLiteral("Form1"), QStringLiteral("PushButton4_Click")));
    procedure.step(100, [&] {
        // Looked up by the name's bytes, which need not be UTF-8.
        const QString guide = AppInfo::UserGuidePath(installFolder);
        if (Main::FileExists(guide) && !Main::FolderExists(guide))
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
