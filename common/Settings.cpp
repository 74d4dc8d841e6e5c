#include "common/Settings.h"

#include "common/Failure.h"

#include <QCoreApplication>
#include <QSet>
#include <QSettings>
#include <mutex>

namespace {

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Veltrane"), QStringLiteral("Clipwend"));
}

} // namespace

QString readSetting(const QString& key, const QString& defaultValue)
{
    QSettings store = openStore();
    const QVariant value = store.value(key);
    return value.isValid() ? value.toString() : defaultValue;
}

Expected<void> saveSetting(const QString& key, const QString& value)
{
    QSettings store = openStore();
    store.setValue(key, value);
    store.sync();
    // A store that cannot be written fails every write alike (the first start in a home folder
    // that cannot be written writes five at once): the user is told once, until a write works
    // again.
    static std::mutex mutex;
    static QSet<QString> refusing;
    const std::lock_guard<std::mutex> guard(mutex);
    if (store.status() == QSettings::NoError) {
        refusing.remove(store.fileName());
        return {};
    }
    if (refusing.contains(store.fileName()))
        return {};
    refusing.insert(store.fileName());
    return Failure(Failure::PathFileAccess,
                   QCoreApplication::translate("Settings",
                                               "Could not write the setting \"%1\" to %2, so your choices are not kept for "
                                               "the next start. Settings that cannot be written later are not reported again.")
                       .arg(key, store.fileName()));
}

QString settingsFilePath() { return openStore().fileName(); }
