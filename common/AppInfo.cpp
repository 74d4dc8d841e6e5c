#include "common/AppInfo.h"

#include <QCoreApplication>

namespace AppInfo {

QString ProductTitle() { return QStringLiteral("Clipwend"); }
QString Version() { return QStringLiteral(CLIPWEND_VERSION); }
QString ErrorDialogTitle() { return QCoreApplication::translate("ErrorReport", "Application Error"); }

QString ApplicationTitleFor(const QString& productTitle)
{
    QString title = productTitle;
    while (title.size() > 40) {
        const qsizetype blank = title.lastIndexOf(QLatin1Char(' '));
        if (blank < 0)
            break; // nothing left to cut at: keep the long title whole
        title.truncate(blank);
    }
    return title;
}

QString ApplicationTitle() { return ApplicationTitleFor(ProductTitle()); }

QString InstallFolder() { return QCoreApplication::applicationDirPath(); }

QString UserGuidePath(const QString& installFolder) { return installFolder + QStringLiteral("/user-guide.html"); }

} // namespace AppInfo
