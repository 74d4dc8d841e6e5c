#include "app/Help.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "common/ErrorReport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace Help {

void OpenHelpPage() { OpenHelpPageFrom(AppInfo::InstallFolder()); }

void OpenHelpPageFrom(const QString& installFolder)
{
    ReportingProcedure procedure(LocationText(QStringLiteral("Form1"), QStringLiteral("PushButton4_Click")));
    procedure.step(100, [&] {
        const QString guide = AppInfo::UserGuidePath(installFolder);
        if (QFileInfo(guide).isFile())
            Dialogs::current().openUrl(QUrl::fromLocalFile(guide));
        else
            Dialogs::current().showMessage(
                QCoreApplication::translate("Help",
                                            "The user guide is missing: there is no %1. Installing Clipwend again "
                                            "brings it back.")
                    .arg(guide));
    });
}

} // namespace Help
