#include "common/AppInfo.h"

#include "common/NativeNames.h"

#include <QCoreApplication>
#include <unistd.h>

namespace AppInfo {

QString productTitle() { return QStringLiteral("Clipwend"); }
QString version() { return QStringLiteral(CLIPWEND_VERSION); }
QString errorDialogTitle() { return QCoreApplication::translate("ErrorReport", "Application Error"); }

QString applicationTitleFor(const QString& productTitle)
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

QString applicationTitle() { return applicationTitleFor(productTitle()); }

QString installFolder()
{
    // Read as bytes: Qt's own answer loses a folder name that is not UTF-8, and with it every
    // file installed beside the program.
    QByteArray program(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", program.data(), size_t(program.size()));
    if (length <= 0 || length >= program.size())
        return QCoreApplication::applicationDirPath();
    program.truncate(length);
    const qsizetype slash = program.lastIndexOf('/');
    return slash <= 0 ? QStringLiteral("/") : NativeNames::decode(program.left(slash));
}

QString userGuidePath(const QString& installFolder) { return installFolder + QStringLiteral("/user-guide.html"); }

} // namespace AppInfo
