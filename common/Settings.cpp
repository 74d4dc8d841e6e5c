#include "common/Settings.h"

#include "common/Failure.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Veltrane"), QStringLiteral("Clipwend"));
}

} // namespace

QString GetSetting(const QString& key, const QString& defaultValue)
{
    QSettings store = openStore();
    const QVariant value = store.value(key);
    return value.isValid() ? value.toString() : defaultValue;
}

void SaveSetting(const QString& key, const QString& value)
{
    QSettings store = openStore();
    store.setValue(key, value);
    store.sync();
    if (store.status() != QSettings::NoError)
        throw Failure(
            Failure::PathFileAccess,
            QCoreApplication::translate("Settings", "Could not write the setting \"%1\" to %2").arg(key, store.fileName()));
}

QString SettingsFilePath() { return openStore().fileName(); }
