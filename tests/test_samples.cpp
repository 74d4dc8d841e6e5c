/*
 * Tests the sample-file feature. Samples records the files in an install folder's Samples
 * directory as one '|'-joined list, scrambles it with a key and saves it as the Snapshot setting.
 * Later it loads the listed files that still exist into a FileListModel and asks whether to open
 * the samples folder. TempSettings and ScriptedDialogs give each test its own settings and record
 * the dialogs shown; ScriptedDialogs answers No unless yesNoAnswers says otherwise. TempTree
 * builds files under a temporary root. The tests cover scrambling round trips, length and key
 * limits, first start, loading rules, empty folders, a Yes answer, stored garbage and a key taken
 * from the settings.
 */
#include "ErrorTexts.h"
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "TempTree.h"
#include "app/ui/MainWindow.h"
#include "common/AppInfo.h"
#include "common/Expected.h"
#include "common/Settings.h"
#include "filelist/FileListModel.h"
#include "filelist/Samples.h"
#include "filelist/Scrambler.h"

#include <QPushButton>
#include <QtTest>

namespace {

// This exact text must be asked each time the samples are loaded.
const QString kQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so that you can view them "
    "before working with them)?");

// Reads the recorded list back with the default key; any failure gives an empty string.
QString storedList() { return Samples::unscrambleText(readSetting("Snapshot", QString()), "marigold").valueOr({}); }

// Gives 0 on success, so failures compare directly against Failure values.
int failureNumber(const Expected<QString>& scrambled) { return scrambled ? 0 : scrambled.failure().number(); }

} // namespace

class TestSamples : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scramblingRoundTripsEveryCode();
    void scramblingLimits();
    void firstStartRecordsAndLoadsTheSamples();
    void loadingAddsWhatExistsAndIsNotListed();
    void emptyOrMissingSamplesFolder();
    void questionAnsweredYesOpensTheInstalledSamples();
    void garbageSnapshot_data();
    void garbageSnapshot();
    void keyComesFromTheSettings();
};

void TestSamples::scramblingRoundTripsEveryCode()
{
    TempSettings settings;
    QString everyCode;
    // Builds every code from 1 to 255. Scrambled output stays within that same range, so code 0
    // never appears.
    for (char16_t c = 1; c <= 255; ++c)
        everyCode.append(QChar(c));
    // Covers multi-byte and four-byte UTF-8, the '|' separator and the empty string.
    const QStringList texts{everyCode, QStringLiteral("/home/\u00e9l\u00e8ve/\u65e5\u672c/\U0001F3AC clip|2.avi"),
                            "/opt/clipwend/Samples/sample-testsrc.avi", QString()};
    for (const QString& text : texts) {
        const QString scrambled = Samples::scrambleText(text, "marigold").valueOr({});
        QCOMPARE(scrambled.size(), text.toUtf8().size()); // one character per code
        for (QChar c : scrambled)
            QVERIFY(c.unicode() >= 1 && c.unicode() <= 255);
        QCOMPARE(Samples::unscrambleText(scrambled, "marigold").valueOr({}), text);
        QVERIFY(saveSetting("Snapshot", scrambled)); // and through the settings file
        QCOMPARE(Samples::unscrambleText(readSetting("Snapshot", "x"), "marigold").valueOr({}), text);
    }
    // ASCII keeps its length; codes wrap past 255 back to 1.
    QCOMPARE(Samples::scrambleText("abc", "marigold").valueOr({}).size(), 3);
    // 0xC3 (195) plus 'm' (109) is 304, less 255 is 49, '1'. 0xBF (191) plus 'a' (97) is 288, less
    // 255 is 33, '!'.
    QCOMPARE(Samples::scrambleText(QStringLiteral("\u00ff"), "marigold").valueOr({}), QStringLiteral("1!")); // C3 BF + m, a
}

// Text of 32767 characters scrambles, while 32768 overflows in either direction. An empty key is
// rejected.
void TestSamples::scramblingLimits()
{
    QCOMPARE(failureNumber(Samples::scrambleText(QString(32767, u'a'), "marigold")), 0);
    QCOMPARE(failureNumber(Samples::scrambleText(QString(32768, u'a'), "marigold")), int(Failure::Overflow));
    QCOMPARE(failureNumber(Samples::unscrambleText(QString(32768, u'a'), "marigold")), int(Failure::Overflow));
    QCOMPARE(failureNumber(Samples::scrambleText("a", QString())), int(Failure::InvalidArgument));
}

// startUp records the installed samples in name order, stored scrambled.
void TestSamples::firstStartRecordsAndLoadsTheSamples()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    const QString samples = AppInfo::installFolder() + "/Samples/";
    const QStringList expected{samples + "sample-mandelbrot.avi", samples + "sample-smptebars.avi",
                               samples + "sample-testsrc.avi"};
    QCOMPARE(storedList(), expected.join('|'));
    QVERIFY(settings.stored("Snapshot").toString() != expected.join('|')); // not in the clear

    // Clicking twice asks twice, but the second load adds no duplicate rows. With the default No,
    // no folder URL is opened.
    form.loadSamplesButton->click();
    form.loadSamplesButton->click();
    QCOMPARE(form.fileList().paths(), expected);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Shown::Question), QStringList(2, kQuestion));
    QCOMPARE(dialogs.texts(ScriptedDialogs::Shown::Url), QStringList()); // answered No
    QCOMPARE(dialogs.errors(), QStringList());

    // A later start leaves the recorded list alone.
    QVERIFY(saveSetting("Snapshot", Samples::scrambleText("/elsewhere/x.avi", "marigold").valueOr({})));
    MainWindow again;
    again.startUp();
    QCOMPARE(storedList(), QStringLiteral("/elsewhere/x.avi"));
}

// Recording lists only files, sorted by name with '.' before 'A' before 'b' before '~', and skips
// the subfolder.
void TestSamples::loadingAddsWhatExistsAndIsNotListed()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    TempTree install;
    install.make({"Samples/b.avi", "Samples/A.avi", "Samples/~c.avi", "Samples/.d.avi", "Samples/sub/"});
    QVERIFY(Samples::recordSampleFilesFrom(install.root()));
    const QString s = install.root() + "/Samples/";
    QCOMPARE(storedList(), QStringList({s + ".d.avi", s + "A.avi", s + "b.avi", s + "~c.avi"}).join('|'));

    // Loading skips the removed file and the b.avi already listed. It keeps a.avi and A.avi as
    // separate rows and appends new rows after the existing ones, in recorded order.
    QFile::remove(s + "~c.avi");
    FileListModel rows;
    rows.addRow(s + "a.avi"); // differs only in case: not the same row
    rows.addRow(s + "b.avi");
    QVERIFY(Samples::loadSampleFiles(rows));
    QCOMPARE(rows.paths(), QStringList({s + "a.avi", s + "b.avi", s + ".d.avi", s + "A.avi"}));
    QCOMPARE(dialogs.texts(ScriptedDialogs::Shown::Question), QStringList{kQuestion});
    QCOMPARE(dialogs.errors(), QStringList());
}

// Whether the Samples folder is empty or missing, recording stores an empty list. Loading then
// succeeds with no rows and still asks the question.
void TestSamples::emptyOrMissingSamplesFolder()
{
    for (const bool folderExists : {true, false}) {
        TempSettings settings;
        ScriptedDialogs dialogs;
        TempTree install;
        if (folderExists)
            install.make({"Samples/"});
        QVERIFY(Samples::recordSampleFilesFrom(install.root()));
        QCOMPARE(settings.stored("Snapshot").toString(), QString());
        FileListModel rows;
        QVERIFY(Samples::loadSampleFiles(rows));
        QCOMPARE(rows.rowCount(), 0);
        QCOMPARE(dialogs.texts(ScriptedDialogs::Shown::Question), QStringList{kQuestion});
    }
}

// Yes opens the current install folder's Samples, not the folder named in the recorded paths.
void TestSamples::questionAnsweredYesOpensTheInstalledSamples()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    dialogs.yesNoAnswers << true;
    QVERIFY(saveSetting("Snapshot", Samples::scrambleText("/recorded/elsewhere/Samples/x.avi", "marigold").valueOr({})));
    FileListModel rows;
    Samples::loadSampleFilesReporting(rows);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Shown::Url),
             QStringList{QUrl::fromLocalFile(AppInfo::installFolder() + "/Samples/").toString()});
}

// Stored text that did not come from scrambling loads nothing and raises no error. Only text too
// long to unscramble reports an overflow.
void TestSamples::garbageSnapshot_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("overflows");
    QTest::newRow("plain text") << "C:\\Program Files\\Samples\\a.avi" << false;
    QTest::newRow("characters beyond Latin-1") << QStringLiteral("\u4e00\u4e01|\u20ac") << false;
    QTest::newRow("separators only") << "|||" << false;
    QTest::newRow("control codes") << QStringLiteral("\u0001\u0002\r\n\t") << false;
    QTest::newRow("a boolean") << "True" << false;
    QTest::newRow("too long to unscramble") << QString(40000, u'x') << true;
}

void TestSamples::garbageSnapshot()
{
    QFETCH(QString, stored);
    QFETCH(bool, overflows);
    TempSettings settings;
    settings.preset("Snapshot", stored);
    ScriptedDialogs dialogs;
    FileListModel rows;
    Samples::loadSampleFilesReporting(rows);
    QCOMPARE(rows.rowCount(), 0);
    if (overflows) {
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY(dialogs.errors().first().startsWith("Overflow\r\n"
                                                    + ErrorTexts::where(QStringLiteral("Load Sample/Example Files"), 100)));
    } else {
        QCOMPARE(dialogs.errors(), QStringList());
        QCOMPARE(dialogs.texts(ScriptedDialogs::Shown::Question), QStringList{kQuestion});
    }
}

// A SnapshotKey setting replaces the default key for both recording and loading.
void TestSamples::keyComesFromTheSettings()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    TempTree install;
    install.make({"Samples/a.avi"});
    settings.preset("SnapshotKey", "another key");
    QVERIFY(Samples::recordSampleFilesFrom(install.root()));
    const QString path = install.root() + "/Samples/a.avi";
    QCOMPARE(settings.stored("Snapshot").toString(), Samples::scrambleText(path, "another key").valueOr({}));
    QVERIFY(settings.stored("Snapshot").toString() != Samples::scrambleText(path, "marigold").valueOr({}));
    FileListModel rows;
    QVERIFY(Samples::loadSampleFiles(rows));
    QCOMPARE(rows.paths(), QStringList{path});
}

QTEST_MAIN(TestSamples)
#include "test_samples.moc"
