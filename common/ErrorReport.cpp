#include "common/ErrorReport.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"

#include <QCoreApplication>

QString LocationText(const QString& module, const QString& procedure, const QString& projectWord)
{
    return QStringLiteral("in ") + projectWord + QStringLiteral("2021/08/31.") + module + QLatin1Char('.') + procedure
        + QLatin1Char(' ');
}

QString ComposeErrorMessage(const QString& description, const QString& location, int line, const QString& extra)
{
    return description + QStringLiteral("\r\n") + location + QCoreApplication::translate("ErrorReport", "at line ")
        + QString::number(line) + QStringLiteral("\r\r")
        + QCoreApplication::translate("ErrorReport", "Please email screenshot of this message to ") + AppInfo::SupportEmail()
        + extra;
}

void ShowErrorDialog(const QString& description, const QString& location, int line, const QString& extra)
{
    Dialogs::current().showError(ComposeErrorMessage(description, location, line, extra));
}

void ReportingProcedure::report(const QString& description)
{
    if (m_sink) {
        m_sink(description);
        return;
    }
    ShowErrorDialog(description, m_location, m_line, m_extra ? m_extra() : QString());
}
