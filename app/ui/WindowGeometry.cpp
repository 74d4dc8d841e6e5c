#include "app/ui/WindowGeometry.h"

#include "common/Failure.h"
#include "common/Settings.h"

#include <QByteArray>
#include <QWidget>

namespace WindowGeometry {

void Save(const QWidget& window)
{
    try {
        SaveSetting(QString::fromLatin1(SettingKeys::WindowGeometry), QString::fromLatin1(window.saveGeometry().toBase64()));
    } catch (const Failure&) {}
}

void Restore(QWidget& window)
{
    const QString stored = GetSetting(QString::fromLatin1(SettingKeys::WindowGeometry), QString());
    if (!stored.isEmpty())
        window.restoreGeometry(QByteArray::fromBase64(stored.toLatin1()));
}

} // namespace WindowGeometry
