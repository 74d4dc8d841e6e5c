#pragma once

#include <QSettings>
#include <QTemporaryDir>

// A real settings file in a fresh temporary config folder, for the lifetime of the object.
class TempSettings {
public:
    TempSettings() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path()); }
    QString folder() const { return m_dir.path(); }
    QString file() const { return m_dir.path() + QStringLiteral("/Veltrane/Clipwend.conf"); }

    // Stores values before the window starts, as an earlier run would have.
    void preset(const QString& key, const QString& value) const
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Veltrane"), QStringLiteral("Clipwend"));
        store.setValue(key, value);
    }
    // What is on disk, read by a separate reader.
    QVariant stored(const QString& key) const
    {
        QSettings reader(file(), QSettings::IniFormat);
        return reader.value(key);
    }

private:
    QTemporaryDir m_dir;
};
