/*
 * Tests the settings store against a temporary settings file that each test sets up with its own
 * TempSettings. Absent keys read as their defaults, writes reach the file before the call returns,
 * and a blocked settings folder makes writes fail while reads fall back. Each stored choice reads
 * its default when absent, writes the text the file keeps, and reads that value back.
 */
#include "TempSettings.h"
#include "common/Settings.h"
#include "common/StoredChoices.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void absentKeyGivesDefault();
    void writesAreOnDiskAtOnce();
    void unwritableFolderFails();
    void choicesAsStored_data();
    void choicesAsStored();
};

void TestSettings::choicesAsStored_data()
{
    // What each stored choice reads when absent, and the text it writes as the settings file keeps it.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("absent");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("text");
    QTest::newRow("quality") << "Slider1" << QVariant(100) << QVariant(35) << "35";
    // Booleans are kept in the file as the words "True" and "False", so this row expects that
    // exact text.
    QTest::newRow("save to folder") << "Option1" << QVariant(true) << QVariant(false) << "False";
    QTest::newRow("save beside source") << "Option2" << QVariant(false) << QVariant(true) << "True";
    QTest::newRow("skip converted") << "SkipConverted" << QVariant(false) << QVariant(true) << "True";
    QTest::newRow("trash source") << "TrashSource" << QVariant(false) << QVariant(true) << "True";
    // The expected default is the machine's ideal thread count, raised to 1 when that reports
    // less.
    QTest::newRow("files at once") << "FilesAtOnce" << QVariant(qMax(1, QThread::idealThreadCount())) << QVariant(3) << "3";
    QTest::newRow("scrambling key") << "SnapshotKey" << QVariant(QStringLiteral("marigold")) << QVariant(QStringLiteral("k"))
                                    << "k";
    // Absent, the samples read as an empty string; a written "x|y" comes back as one whole value.
    QTest::newRow("samples, unrecorded") << "Snapshot" << QVariant(QString()) << QVariant(QStringLiteral("x|y")) << "x|y";
}

void TestSettings::choicesAsStored()
{
    QFETCH(QString, key);
    QFETCH(QVariant, absent);
    QFETCH(QVariant, written);
    QFETCH(QString, text);
    TempSettings settings;
    // Each kind of value goes through its own table row, found here by its key.
    const auto check = [&](const auto& choice) {
        using Value = std::decay_t<decltype(*choice.value())>;
        // Every choice is passed to check, and only the one whose key matches this row's key is
        // tested; the others return at once.
        if (QLatin1String(choice.key) != key)
            return;
        QCOMPARE(QVariant::fromValue(*choice.value()), absent);
        // The row's QVariant is converted to the choice's own value type before storing.
        QVERIFY(choice.store(written.value<Value>()));
        // stored() reads the raw entry from the file, so this checks the on-disk text and not a
        // cached value.
        QCOMPARE(settings.stored(key).toString(), text);
        QCOMPARE(QVariant::fromValue(*choice.value()), written);
    };
    // The choices are grouped by value type because a braced list of pointers must share one
    // element type.
    for (const auto* choice : {&StoredChoices::Quality, &StoredChoices::FilesAtOnce})
        check(*choice);
    for (const auto* choice : {&StoredChoices::SaveToFolder, &StoredChoices::SaveBesideSource, &StoredChoices::SkipConverted,
                               &StoredChoices::TrashSource})
        check(*choice);
    for (const auto* choice : {&StoredChoices::SnapshotKey, &StoredChoices::Snapshot})
        check(*choice);
}

void TestSettings::absentKeyGivesDefault()
{
    TempSettings settings;
    QCOMPARE(readSetting(QStringLiteral("Slider1"), QStringLiteral("100")), QStringLiteral("100"));
    QVERIFY(saveSetting(QStringLiteral("Text1"), QString()));
    // A stored empty value is returned as it is, not replaced by the default, so an empty entry
    // differs from an absent one.
    QCOMPARE(readSetting(QStringLiteral("Text1"), QStringLiteral("/desk/")), QString()); // stored empty stays empty
}

void TestSettings::writesAreOnDiskAtOnce()
{
    TempSettings settings;
    QVERIFY(saveSetting(QStringLiteral("Text1"), QStringLiteral("/out, with comma/\u00e9")));
    QVERIFY(saveSetting(QStringLiteral("Option1"), QStringLiteral("True")));
    QCOMPARE(settingsFilePath(), settings.file());
    QCOMPARE(settings.stored(QStringLiteral("Text1")).toString(), QStringLiteral("/out, with comma/\u00e9"));
    QCOMPARE(settings.stored(QStringLiteral("Option1")).toString(), QStringLiteral("True"));
}

void TestSettings::unwritableFolderFails()
{
    TempSettings settings;
    // A file where the settings folder should be: no one, not even root, can write below it.
    QFile blocker(settings.folder() + QStringLiteral("/Veltrane"));
    // A plain file at the settings folder's path means no folder can be made there.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!saveSetting(QStringLiteral("Slider1"), QStringLiteral("50")));
    QCOMPARE(readSetting(QStringLiteral("Slider1"), QStringLiteral("100")), QStringLiteral("100"));
    // Said once: the first start writes several settings, and one message is enough.
    QVERIFY(saveSetting(QStringLiteral("Option1"), QStringLiteral("True")));
    // The write above returned true yet stored nothing: only the first failure in a row is
    // reported.
    QCOMPARE(readSetting(QStringLiteral("Option1"), QStringLiteral("False")), QStringLiteral("False"));
    // Once a write works again, a new failure is news again.
    QVERIFY(blocker.remove());
    QVERIFY(saveSetting(QStringLiteral("Slider1"), QStringLiteral("60")));
    QCOMPARE(readSetting(QStringLiteral("Slider1"), QStringLiteral("100")), QStringLiteral("60"));
    // The successful write made a real folder, which must go before the blocking file can be put
    // back.
    QVERIFY(QDir(settings.folder() + QStringLiteral("/Veltrane")).removeRecursively());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // After a success, a new failure is reported again.
    QVERIFY(!saveSetting(QStringLiteral("Slider1"), QStringLiteral("70")));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
