/*
 * Tests how the command line's conversion defaults are built from the window's stored settings and
 * then checked. Most cases start from storedChoices() or a TempSettings file and replace the
 * stored texts they are about. They then run CommandLine::parse on "--convert", the row's options
 * and one source, and compare the error text, the mode and the chosen quality, save choice, jobs
 * and output folder. The output folder is checked in a separate step,
 * CommandLine::checkOutputFolder, after a parse that has already succeeded. Other cases point HOME
 * and XDG_CONFIG_HOME at temporary folders to see which existing folder becomes the default output
 * folder, and read unreadable stored texts to see later choices fall back without the settings
 * being rewritten.
 */
#include "CommandLineChoices.h"
#include "ScopedVariable.h"
#include "TempSettings.h"
#include "cli/CommandLine.h"
#include "common/Failure.h"
#include "common/Paths.h"
#include "common/StoredChoices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using CommandLine::Mode;
using CommandLine::SaveChoice;
using CommandLineChoices::storedChoices;
using CommandLineChoices::usage;

// What the command line takes from the window's stored choices when an option is not given: the
// quality, where to save, how many jobs; the output folder that must exist; and the settings file
// read without being written; the default output folder, which exists.
class TestStoredChoices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedChoicesFillTheGaps_data();
    void storedChoicesFillTheGaps();
    void outputFolderMustExist_data();
    void outputFolderMustExist();
    void defaultsComeFromTheSettingsFile();
    void defaultOutputFolderExists_data();
    void defaultOutputFolderExists();
    void unreadableLaterChoicesTakeTheirDefault_data();
    void unreadableLaterChoicesTakeTheirDefault();
};

// Each row gives the stored quality, folder and beside-source texts and a core count; a row with
// an error expects quality, save and jobs of 0, which are then never compared.
void TestStoredChoices::storedChoicesFillTheGaps_data()
{
    QTest::addColumn<QString>("slider1");
    QTest::addColumn<QString>("option1");
    QTest::addColumn<QString>("option2");
    QTest::addColumn<int>("cores");
    QTest::addColumn<QByteArrayList>("options");
    QTest::addColumn<int>("quality"); // 0 with an error
    QTest::addColumn<int>("save");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<QString>("error");

    // Save choices are carried as ints so the data table can hold them; the test casts the parsed
    // enum to int the same way before comparing.
    const int folder = int(SaveChoice::OutputFolder);
    const int beside = int(SaveChoice::BesideSource);
    // Expected messages are built by usage(), so they are compared in full, as usage() returns
    // them, against the parser's error.
    const QString badQuality = usage("the stored quality \"abc\" is not a whole number from 1 to 100; give --quality PERCENT");
    const QString noChoice = usage("no save choice is stored; give --output-folder DIR or --beside-source");
    QTest::newRow("the window's first-run defaults") << "100"
                                                     << "1"
                                                     << "0" << 2 << QByteArrayList{} << 100 << folder << 2 << QString();
    // 49.5 lies halfway between 49 and 50, and rounding to even picks 50; rounding down would give
    // 49 and fail this row.
    QTest::newRow("halves round to even, as the window reads them")
        << "49.5"
        << "True"
        << "False" << 2 << QByteArrayList{} << 50 << folder << 2 << QString();
    QTest::newRow("beside the source stored") << "70"
                                              << "False"
                                              << "True" << 2 << QByteArrayList{} << 70 << beside << 2 << QString();
    // With both texts true, the beside-source choice is taken over the folder choice.
    QTest::newRow("both stored true: the second wins, as in the window")
        << "70"
        << "True"
        << "True" << 2 << QByteArrayList{} << 70 << beside << 2 << QString();
    // A core count of 0 gives 1 job, while the 2 cores of the other rows give 2 jobs.
    QTest::newRow("no core count known: one job") << "70"
                                                  << "True"
                                                  << "False" << 0 << QByteArrayList{} << 70 << folder << 1 << QString();
    // An unreadable stored quality is an error only when --quality is not given, as the row where
    // --quality 40 overrides it shows.
    QTest::newRow("unreadable stored quality") << "abc"
                                               << "True"
                                               << "False" << 2 << QByteArrayList{} << 0 << 0 << 0 << badQuality;
    // "150" is a whole number but lies outside 1 to 100, and gets the same message as unreadable
    // text, with the stored text quoted.
    QTest::newRow("stored quality out of range")
        << "150"
        << "True"
        << "False" << 2 << QByteArrayList{} << 0 << 0 << 0
        << usage("the stored quality \"150\" is not a whole number from 1 to 100; give --quality PERCENT");
    QTest::newRow("--quality overrides an unreadable one")
        << "abc"
        << "True"
        << "False" << 2 << QByteArrayList{"--quality", "40"} << 40 << folder << 2 << QString();
    QTest::newRow("neither save choice stored") << "70"
                                                << "False"
                                                << "False" << 2 << QByteArrayList{} << 0 << 0 << 0 << noChoice;
    QTest::newRow("--beside-source overrides a missing choice")
        << "70"
        << "False"
        << "False" << 2 << QByteArrayList{"--beside-source"} << 70 << beside << 2 << QString();
    // "maybe" cannot be read as a truth value; the message carries the failure's description,
    // "Type mismatch", in parentheses.
    QTest::newRow("unreadable save choice")
        << "70"
        << "maybe"
        << "False" << 2 << QByteArrayList{} << 0 << 0 << 0
        << usage("the stored save choice cannot be read (Type mismatch); give --output-folder DIR or --beside-source");
}

// Starting from storedChoices() leaves every field the row does not set, the output folder above
// all, at its usual value.
void TestStoredChoices::storedChoicesFillTheGaps()
{
    QFETCH(QString, slider1);
    QFETCH(QString, option1);
    QFETCH(QString, option2);
    QFETCH(int, cores);
    QFETCH(QByteArrayList, options);
    QFETCH(QString, error);

    CommandLine::Defaults defaults = storedChoices();
    defaults.quality = slider1;
    defaults.saveToFolder = option1;
    defaults.saveBesideSource = option2;
    defaults.processorCores = cores;
    const CommandLine::Parsed parsed = CommandLine::parse(QByteArrayList{"--convert"} + options + QByteArrayList{"a"}, defaults);
    QCOMPARE(parsed.error, error);
    // Any error must turn the mode into usageError and a row without one must stay in Convert
    // mode; the remaining checks only make sense after a successful parse.
    QCOMPARE(parsed.mode, error.isEmpty() ? Mode::Convert : Mode::usageError);
    if (!error.isEmpty())
        return;
    QTEST(parsed.convert.quality, "quality");
    QTEST(int(parsed.convert.save), "save");
    QTEST(parsed.convert.jobs, "jobs");
    // The stored output folder is passed on only when saving to the folder; beside the source it
    // must come out empty.
    QCOMPARE(parsed.convert.outputFolder, parsed.convert.save == SaveChoice::OutputFolder ? defaults.outputFolder : QString());
}

// "@" in the options, the stored folder and the error stands for a fresh temporary folder, so rows
// can name existing, missing and non-folder paths without fixed locations.
void TestStoredChoices::outputFolderMustExist_data()
{
    QTest::addColumn<QByteArrayList>("options");
    QTest::addColumn<QString>("stored"); // "@" stands for the existing temporary folder
    QTest::addColumn<QString>("error");  // the same

    QTest::newRow("given and there") << QByteArrayList{"--output-folder", "@"} << "/missing/" << QString();
    QTest::newRow("stored and there") << QByteArrayList{} << "@/" << QString();
    QTest::newRow("beside the source: no folder needed") << QByteArrayList{"--beside-source"} << "/missing/" << QString();
    // The stored "@/" exists, so only the given path can cause this error.
    QTest::newRow("given and missing") << QByteArrayList{"--output-folder", "@/none"} << "@/"
                                       << usage("the output folder \"@/none\" does not exist");
    // "@/file" is a regular file the test makes, so it exists but is not a folder, which has its
    // own message.
    QTest::newRow("given a file, not a folder")
        << QByteArrayList{"--output-folder", "@/file"} << "@/" << usage("the output folder \"@/file\" is not a folder");
    QTest::newRow("stored and missing")
        << QByteArrayList{} << "/missing/"
        << usage("the stored output folder \"/missing/\" does not exist; give --output-folder DIR or --beside-source");
    // An empty stored folder gets its own message instead of "does not exist".
    QTest::newRow("stored empty") << QByteArrayList{} << ""
                                  << usage("no output folder is stored; give --output-folder DIR or --beside-source");
}

void TestStoredChoices::outputFolderMustExist()
{
    QFETCH(QByteArrayList, options);
    QFETCH(QString, stored);
    QFETCH(QString, error);

    // The file is created by opening it for writing and stays open until the row ends, when
    // QTemporaryDir removes the folder and everything in it.
    QTemporaryDir temp;
    QFile file(temp.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Options are byte arrays, so the folder path goes in as local 8-bit text, while the stored
    // folder and the error are QStrings and take the path as it is.
    for (QByteArray& option : options)
        option.replace('@', temp.path().toLocal8Bit());
    CommandLine::Defaults defaults = storedChoices();
    defaults.outputFolder = stored.replace(QLatin1Char('@'), temp.path());

    // The parse must succeed in every row, even with a missing path or one that is not a folder,
    // because existence is checked only by checkOutputFolder, which then rewrites parsed.error and
    // parsed.mode in place.
    CommandLine::Parsed parsed = CommandLine::parse(QByteArrayList{"--convert"} + options + QByteArrayList{"a.avi"}, defaults);
    QCOMPARE(parsed.mode, Mode::Convert);
    CommandLine::checkOutputFolder(parsed);
    // replace changes error itself, so the mode check after it sees the replaced text; an empty
    // error stays empty either way.
    QCOMPARE(parsed.error, error.replace(QLatin1Char('@'), temp.path()));
    QCOMPARE(parsed.mode, error.isEmpty() ? Mode::Convert : Mode::usageError);
}

// With nothing stored, readDefaults returns the first-run texts and the default output folder, and
// at least one processor core.
void TestStoredChoices::defaultsComeFromTheSettingsFile()
{
    TempSettings settings;
    const CommandLine::Defaults first = CommandLine::readDefaults();
    QCOMPARE(first.quality, QStringLiteral("100"));
    QCOMPARE(first.saveToFolder, QStringLiteral("1"));
    QCOMPARE(first.saveBesideSource, QStringLiteral("0"));
    QCOMPARE(first.outputFolder, Paths::defaultOutputFolder());
    QVERIFY(first.processorCores >= 1);
    // Reading must not create the settings file; a read that stored its defaults would make the
    // file appear here.
    QVERIFY2(!QFile::exists(settings.file()), "reading the defaults wrote a setting");

    settings.preset(QStringLiteral("Slider1"), QStringLiteral("35"));
    settings.preset(QStringLiteral("Option1"), QStringLiteral("False"));
    settings.preset(QStringLiteral("Option2"), QStringLiteral("True"));
    // An empty Text1 is stored on purpose: it must come back as an empty output folder, not be
    // replaced by the default folder.
    settings.preset(QStringLiteral("Text1"), QString());
    const CommandLine::Defaults stored = CommandLine::readDefaults();
    QCOMPARE(stored.quality, QStringLiteral("35"));
    QCOMPARE(stored.saveToFolder, QStringLiteral("False"));
    QCOMPARE(stored.saveBesideSource, QStringLiteral("True"));
    QCOMPARE(stored.outputFolder, QString()); // stored empty stays empty, as in the window
}

// Rows pick the default output folder in this order: the desktop folder named in user-dirs.dirs,
// the usual Desktop, the named videos folder, the usual Videos, then the home folder. A named
// folder replaces the usual one even when the named one is missing, and a stored Text1 wins over
// all of them.
void TestStoredChoices::defaultOutputFolderExists_data()
{
    QTest::addColumn<QByteArray>("userDirs"); // user-dirs.dirs as xdg-user-dirs-update writes it; empty: none
    QTest::addColumn<QStringList>("made");    // folders that exist in the home folder
    QTest::addColumn<QString>("stored");      // a null text: no stored "Text1"
    QTest::addColumn<QString>("expected");    // "~" stands for the home folder

    // The $HOME in these lines is left for the code under test to expand against the redirected
    // HOME.
    const QByteArray german = "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_VIDEOS_DIR=\"$HOME/Videos/Filme\"\n";
    const QStringList both{QStringLiteral("Schreibtisch"), QStringLiteral("Videos/Filme")};
    QTest::newRow("named desktop folder") << german << both << QString() << "~/Schreibtisch/";
    QTest::newRow("usual desktop folder without user-dirs.dirs")
        << QByteArray() << QStringList{QStringLiteral("Desktop"), QStringLiteral("Videos")} << QString() << "~/Desktop/";
    // Desktop exists here, yet it is passed over because user-dirs.dirs names Schreibtisch, which
    // does not exist.
    QTest::newRow("no desktop folder: the named videos folder")
        << german << QStringList{QStringLiteral("Desktop"), QStringLiteral("Videos/Filme")} << QString() << "~/Videos/Filme/";
    QTest::newRow("no desktop folder: the usual videos folder")
        << QByteArray() << QStringList{QStringLiteral("Videos")} << QString() << "~/Videos/";
    QTest::newRow("neither: the home folder") << german << QStringList{QStringLiteral("Desktop")} << QString() << "~/";
    QTest::newRow("a stored folder is kept, even a missing one") << german << both << "/gone/"
                                                                 << "/gone/";
}

void TestStoredChoices::defaultOutputFolderExists()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QStringList, made);
    QFETCH(QString, stored);
    QFETCH(QString, expected);

    // Text1 is preset only when the row gives a non-null text, so a null row has no stored output
    // folder at all.
    TempSettings settings;
    if (!stored.isNull())
        settings.preset(QStringLiteral("Text1"), stored);
    QTemporaryDir home;
    QTemporaryDir config;
    for (const QString& folder : made)
        QVERIFY(QDir(home.path()).mkpath(folder));
    if (!userDirs.isEmpty()) {
        QFile file(config.filePath(QStringLiteral("user-dirs.dirs")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(userDirs);
    }
    // HOME and XDG_CONFIG_HOME are set only after the folders and the file exist, and before both
    // reads below, which depend on them.
    const ScopedVariable homeVariable("HOME", home.path());
    const ScopedVariable configVariable("XDG_CONFIG_HOME", config.path());

    expected.replace(QLatin1Char('~'), home.path());
    // The command line's default must equal what the window starts with.
    QCOMPARE(StoredChoices::OutputFolder.storedText(), expected); // as the window starts
    QCOMPARE(CommandLine::readDefaults().outputFolder, expected);
    // In a row with no stored Text1, both sides are null here, so the chosen default must not have
    // been stored.
    QCOMPARE(settings.stored(QStringLiteral("Text1")).toString(), stored); // only read, never written
}

// "3" is read as it is; "abc" and "" fall back to their defaults; "1e99" is no whole number, so
// FilesAtOnce takes its default while SkipConverted reads it as true; "500" is held to 64.
void TestStoredChoices::unreadableLaterChoicesTakeTheirDefault_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("filesAtOnce"); // 0: the default, the processor cores
    QTest::addColumn<bool>("skipConverted");
    QTest::newRow("readable") << "3" << 3 << true;
    QTest::newRow("a word") << "abc" << 0 << false;
    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("beyond a whole number") << "1e99" << 0 << true;
    QTest::newRow("out of range, bounded") << "500" << 64 << true;
}

// All stored texts are written before any read, and FilesAtOnce and SkipConverted get the same
// text. Quality, preset to "abc", must still report a TypeMismatch failure rather than a value.
void TestStoredChoices::unreadableLaterChoicesTakeTheirDefault()
{
    QFETCH(QString, stored);
    QFETCH(int, filesAtOnce);
    QFETCH(bool, skipConverted);
    TempSettings settings;
    settings.preset(QStringLiteral("FilesAtOnce"), stored);
    settings.preset(QStringLiteral("SkipConverted"), stored);
    settings.preset(QStringLiteral("Slider1"), QStringLiteral("abc"));
    // The window reads these as it starts; none may fail, and what fails is not written back.
    QCOMPARE(StoredChoices::FilesAtOnce.value().valueOr(-1), filesAtOnce ? filesAtOnce : qMax(1, QThread::idealThreadCount()));
    // The fallback given to valueOr is always the wrong answer, so a failed read fails the
    // comparison instead of passing as the default; the -1 above serves the same purpose.
    QCOMPARE(StoredChoices::SkipConverted.value().valueOr(!skipConverted), skipConverted);
    // After the read, the settings still hold the text exactly as it was preset, even when it
    // could not be read.
    QCOMPARE(settings.stored(QStringLiteral("FilesAtOnce")).toString(), stored);
    // The original choices still report a stored text they cannot read.
    QCOMPARE(failureOf(StoredChoices::Quality.value()).value_or(Failure(0, {})).number(), int(Failure::TypeMismatch));
}

QTEST_GUILESS_MAIN(TestStoredChoices)
#include "test_storedchoices.moc"
