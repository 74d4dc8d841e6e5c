#include "app/Help.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "common/ErrorReport.h"

#include <QUrl>

namespace Help {

void OpenHelpPage()
{
    ReportingProcedure procedure(LocationText(QStringLiteral("Form1"), QStringLiteral("PushButton4_Click")));
    procedure.step(100, [] { Dialogs::current().openUrl(QUrl(AppInfo::HelpAddress())); });
}

} // namespace Help
