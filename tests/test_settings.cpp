#include "TempSettings.h"
#include "common/Failure.h"
#include "common/Settings.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void absentKeyGivesDefault();
    void writesAreOnDiskAtOnce();
    void unwritableFolderFails();
};

void TestSettings::absentKeyGivesDefault()
{
    TempSettings settings;
    QCOMPARE(GetSetting(QStringLiteral("Slider1"), QStringLiteral("100")), QStringLiteral("100"));
    SaveSetting(QStringLiteral("Text1"), QString());
    QCOMPARE(GetSetting(QStringLiteral("Text1"), QStringLiteral("/desk/")), QString()); // stored empty stays empty
}

void TestSettings::writesAreOnDiskAtOnce()
{
    TempSettings settings;
    SaveSetting(QStringLiteral("Text1"), QStringLiteral("/out, with comma/\u00e9"));
    SaveSetting(QStringLiteral("Option1"), QStringLiteral("True"));
    QCOMPARE(SettingsFilePath(), settings.file());
    QCOMPARE(settings.stored(QStringLiteral("Text1")).toString(), QStringLiteral("/out, with comma/\u00e9"));
    QCOMPARE(settings.stored(QStringLiteral("Option1")).toString(), QStringLiteral("True"));
}

void TestSettings::unwritableFolderFails()
{
    TempSettings settings;
    // A file where the settings folder should be: no one, not even root, can write below it.
    QFile blocker(settings.folder() + QStringLiteral("/Veltrane"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY_THROWS_EXCEPTION(Failure, SaveSetting(QStringLiteral("Slider1"), QStringLiteral("50")));
    QCOMPARE(GetSetting(QStringLiteral("Slider1"), QStringLiteral("100")), QStringLiteral("100"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
