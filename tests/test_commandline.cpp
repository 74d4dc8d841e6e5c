#include "TempSettings.h"
#include "cli/CommandLine.h"
#include "cli/ConvertReport.h"
#include "cli/StatusLine.h"
#include "cli/TerminalOutput.h"
#include "common/MainPaths.h"
#include "convert/ConverterProgress.h"
#include "convert/ConverterReport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(StatusLine::Snapshot)
Q_DECLARE_METATYPE(ConvertReport::Totals)

using CommandLine::Mode;
using CommandLine::SaveChoice;
using Outcome = SourceResult::Status;

namespace {

// Stored choices unlike the window's defaults, so a test sees where a value came from.
CommandLine::Defaults storedChoices()
{
    CommandLine::Defaults defaults;
    defaults.quality = QStringLiteral("70");
    defaults.saveToFolder = QStringLiteral("True");
    defaults.saveBesideSource = QStringLiteral("False");
    defaults.outputFolder = QStringLiteral("/stored/");
    defaults.processorCores = 3;
    return defaults;
}

QString usage(const char* error) { return QString::fromUtf8(error); }

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlCharactersOnATerminal_data();
    void controlCharactersOnATerminal();
    void arguments_data();
    void arguments();
    void storedChoicesFillTheGaps_data();
    void storedChoicesFillTheGaps();
    void shortOptionsEqualLongOnes_data();
    void shortOptionsEqualLongOnes();
    void archiveOptions_data();
    void archiveOptions();
    void nameThatIsNotUtf8KeepsItsBytes_data();
    void nameThatIsNotUtf8KeepsItsBytes();
    void listedPaths_data();
    void listedPaths();
    void outputFolderMustExist_data();
    void outputFolderMustExist();
    void defaultsComeFromTheSettingsFile();
    void reportLine_data();
    void reportLine();
    void converterProgress_data();
    void converterProgress();
    void duration_data();
    void duration();
    void statusLine_data();
    void statusLine();
    void summaryLine_data();
    void summaryLine();
    void binaryAnswersWithoutDisplay_data();
    void binaryAnswersWithoutDisplay();
};

void TestCommandLine::arguments_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("save");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QString>("error");

    const int folder = int(SaveChoice::OutputFolder);
    const int beside = int(SaveChoice::BesideSource);
    auto window = [](const char* name, const QByteArrayList& arguments, const QStringList& paths) {
        QTest::newRow(name) << arguments << int(paths.isEmpty() ? Mode::Window : Mode::WindowWithPaths) << paths << 0 << 0
                            << QString() << 0 << false << QString();
    };
    window("no arguments", {}, {});
    window("files and folders", {"a.avi", "some folder"}, {"a.avi", "some folder"});
    window("-- lets a name begin with -", {"--", "-odd.avi", "--help"}, {"-odd.avi", "--help"});
    window("a lone - is a name", {"-"}, {"-"});

    auto answer = [](const char* name, const QByteArrayList& arguments, Mode mode) {
        QTest::newRow(name) << arguments << int(mode) << QStringList() << 0 << 0 << QString() << 0 << false << QString();
    };
    answer("--help", {"--help"}, Mode::Help);
    answer("-h", {"-h"}, Mode::Help);
    answer("--version", {"--version"}, Mode::Version);
    answer("--help wins over what follows", {"--convert", "--help", "--bogus"}, Mode::Help);

    auto convert = [](const char* name, const QByteArrayList& arguments, const QStringList& paths, int quality, int save,
                      const QString& folder, int jobs, bool quiet) {
        QTest::newRow(name) << arguments << int(Mode::Convert) << paths << quality << save << folder << jobs << quiet
                            << QString();
    };
    convert("stored choices and every core", {"--convert", "a.avi"}, {"a.avi"}, 70, folder, "/stored/", 3, false);
    convert("every option", {"--convert", "--quality", "50", "--output-folder", "/out", "--jobs", "2", "--quiet", "a", "b"},
            {"a", "b"}, 50, folder, "/out", 2, true);
    convert("--opt=value forms", {"--convert", "--quality=1", "--output-folder=/o=p", "--jobs=1", "a"}, {"a"}, 1, folder, "/o=p",
            1, false);
    convert("options after the paths", {"a", "--convert", "b", "--quality", "100"}, {"a", "b"}, 100, folder, "/stored/", 3,
            false);
    convert("--beside-source", {"--convert", "--beside-source", "a"}, {"a"}, 70, beside, QString(), 3, false);
    convert("the last of a repeated option wins", {"--convert", "--quality", "10", "--quality", "20", "a"}, {"a"}, 20, folder,
            "/stored/", 3, false);
    convert("an option's value may begin with -", {"--convert", "--output-folder", "-out", "a"}, {"a"}, 70, folder, "-out", 3,
            false);
    convert("options end at --", {"--convert", "--", "--quality", "-x"}, {"--quality", "-x"}, 70, folder, "/stored/", 3, false);
    convert("leading zeros are still whole numbers", {"--convert", "--quality", "007", "a"}, {"a"}, 7, folder, "/stored/", 3,
            false);

    auto error = [](const char* name, const QByteArrayList& arguments, const QString& error) {
        QTest::newRow(name) << arguments << int(Mode::UsageError) << QStringList() << 0 << 0 << QString() << 0 << false << error;
    };
    error("unknown option", {"--convert", "--qualty", "5", "a"}, usage("unknown option \"--qualty\""));
    error("unknown short option", {"-x"}, usage("unknown option \"-x\""));
    error("an error before --help", {"--bogus", "--help"}, usage("unknown option \"--bogus\""));
    error("quality not a number", {"--convert", "--quality", "abc", "a"},
          usage("--quality must be a whole number from 1 to 100, not \"abc\""));
    error("quality 0", {"--convert", "--quality=0", "a"}, usage("--quality must be a whole number from 1 to 100, not \"0\""));
    error("quality 101", {"--convert", "--quality", "101", "a"},
          usage("--quality must be a whole number from 1 to 100, not \"101\""));
    error("quality with a fraction", {"--convert", "--quality", "5.5", "a"},
          usage("--quality must be a whole number from 1 to 100, not \"5.5\""));
    error("quality with a sign", {"--convert", "--quality", "-5", "a"},
          usage("--quality must be a whole number from 1 to 100, not \"-5\""));
    error("quality with blanks", {"--convert", "--quality", " 5", "a"},
          usage("--quality must be a whole number from 1 to 100, not \" 5\""));
    error("a line end in a value stays escaped", {"--convert", "--quality", "5\n0", "a"},
          usage("--quality must be a whole number from 1 to 100, not \"5\\n0\""));
    error("quality without its value", {"--convert", "a", "--quality"}, usage("--quality needs a percentage"));
    error("output folder without its value", {"--convert", "a", "--output-folder"}, usage("--output-folder needs a folder"));
    error("empty output folder", {"--convert", "--output-folder=", "a"},
          usage("--output-folder needs a folder, not an empty name"));
    error("jobs 0", {"--convert", "--jobs", "0", "a"}, usage("--jobs must be a whole number of at least 1, not \"0\""));
    error("jobs too many for a number", {"--convert", "--jobs", "99999999999", "a"},
          usage("--jobs must be a whole number of at least 1, not \"99999999999\""));
    error("both output choices", {"--convert", "--beside-source", "--output-folder", "/o", "a"},
          usage("--output-folder and --beside-source cannot be given together"));
    error("--convert without a path", {"--convert", "--quality", "50"}, usage("--convert needs at least one file or folder"));
    error("--convert with only --", {"--convert", "--"}, usage("--convert needs at least one file or folder"));
    error("quality without --convert", {"--quality", "50", "a.avi"}, usage("--quality works only with --convert"));
    error("quiet without --convert", {"a.avi", "--quiet"}, usage("--quiet works only with --convert"));
    error("a flag given a value", {"--convert", "--quiet=yes", "a"}, usage("--quiet takes no value"));
    error("--help given a value", {"--help=x"}, usage("--help takes no value"));
}

void TestCommandLine::arguments()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(int, mode);

    const CommandLine::Parsed parsed = CommandLine::Parse(arguments, storedChoices());
    QCOMPARE(int(parsed.mode), mode);
    QTEST(parsed.error, "error");
    if (parsed.mode == Mode::Window || parsed.mode == Mode::WindowWithPaths || parsed.mode == Mode::Convert) {
        QTEST(parsed.paths, "paths");
    }
    if (parsed.mode != Mode::Convert)
        return;
    QTEST(parsed.convert.quality, "quality");
    QTEST(int(parsed.convert.save), "save");
    QTEST(parsed.convert.outputFolder, "folder");
    QTEST(parsed.convert.jobs, "jobs");
    QTEST(parsed.convert.quiet, "quiet");
}

void TestCommandLine::storedChoicesFillTheGaps_data()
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

    const int folder = int(SaveChoice::OutputFolder);
    const int beside = int(SaveChoice::BesideSource);
    const QString badQuality = usage("the stored quality \"abc\" is not a whole number from 1 to 100; give --quality PERCENT");
    const QString noChoice = usage("no save choice is stored; give --output-folder DIR or --beside-source");
    QTest::newRow("the window's first-run defaults") << "100"
                                                     << "1"
                                                     << "0" << 2 << QByteArrayList{} << 100 << folder << 2 << QString();
    QTest::newRow("halves round to even, as the window reads them")
        << "49.5"
        << "True"
        << "False" << 2 << QByteArrayList{} << 50 << folder << 2 << QString();
    QTest::newRow("beside the source stored") << "70"
                                              << "False"
                                              << "True" << 2 << QByteArrayList{} << 70 << beside << 2 << QString();
    QTest::newRow("both stored true: the second wins, as in the window")
        << "70"
        << "True"
        << "True" << 2 << QByteArrayList{} << 70 << beside << 2 << QString();
    QTest::newRow("no core count known: one job") << "70"
                                                  << "True"
                                                  << "False" << 0 << QByteArrayList{} << 70 << folder << 1 << QString();
    QTest::newRow("unreadable stored quality") << "abc"
                                               << "True"
                                               << "False" << 2 << QByteArrayList{} << 0 << 0 << 0 << badQuality;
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
    QTest::newRow("unreadable save choice")
        << "70"
        << "maybe"
        << "False" << 2 << QByteArrayList{} << 0 << 0 << 0
        << usage("the stored save choice cannot be read (Type mismatch); give --output-folder DIR or --beside-source");
}

void TestCommandLine::storedChoicesFillTheGaps()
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
    const CommandLine::Parsed parsed = CommandLine::Parse(QByteArrayList{"--convert"} + options + QByteArrayList{"a"}, defaults);
    QCOMPARE(parsed.error, error);
    QCOMPARE(parsed.mode, error.isEmpty() ? Mode::Convert : Mode::UsageError);
    if (!error.isEmpty())
        return;
    QTEST(parsed.convert.quality, "quality");
    QTEST(int(parsed.convert.save), "save");
    QTEST(parsed.convert.jobs, "jobs");
    QCOMPARE(parsed.convert.outputFolder, parsed.convert.save == SaveChoice::OutputFolder ? defaults.outputFolder : QString());
}

void TestCommandLine::shortOptionsEqualLongOnes_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArrayList>("longForm");

    QTest::newRow("-o DIR") << QByteArrayList{"--convert", "-o", "/out", "a"}
                            << QByteArrayList{"--convert", "--output-folder", "/out", "a"};
    QTest::newRow("-oDIR") << QByteArrayList{"--convert", "-o/out", "a"}
                           << QByteArrayList{"--convert", "--output-folder=/out", "a"};
    QTest::newRow("-j N and -jN") << QByteArrayList{"--convert", "-j", "4", "-j5", "a"}
                                  << QByteArrayList{"--convert", "--jobs", "4", "--jobs", "5", "a"};
    QTest::newRow("bundled flags") << QByteArrayList{"--convert", "-qn", "a"}
                                   << QByteArrayList{"--convert", "--quiet", "--dry-run", "a"};
    QTest::newRow("bundled flags, then a value attached")
        << QByteArrayList{"--convert", "-qnj2", "a"} << QByteArrayList{"--convert", "-q", "-n", "--jobs", "2", "a"};
    QTest::newRow("bundled flags, then a value in the next argument")
        << QByteArrayList{"--convert", "-qo", "-dir", "a"}
        << QByteArrayList{"--convert", "--quiet", "--output-folder", "-dir", "a"};
    QTest::newRow("a value's letters are no options")
        << QByteArrayList{"--convert", "-onq", "a"} << QByteArrayList{"--convert", "--output-folder", "nq", "a"};
    QTest::newRow("-0") << QByteArrayList{"--convert", "-0", "--files-from", "-"}
                        << QByteArrayList{"--convert", "--null", "--files-from=-"};
    QTest::newRow("-h in a bundle") << QByteArrayList{"--convert", "-qh"} << QByteArrayList{"--help"};
    QTest::newRow("errors name the option as written")
        << QByteArrayList{"--convert", "-j", "0", "a"} << QByteArrayList{"--convert", "--jobs", "0", "a"};
}

void TestCommandLine::shortOptionsEqualLongOnes()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArrayList, longForm);
    const CommandLine::Parsed parsed = CommandLine::Parse(arguments, storedChoices());
    const CommandLine::Parsed expected = CommandLine::Parse(longForm, storedChoices());
    QCOMPARE(parsed.mode, expected.mode);
    QCOMPARE(parsed.error, QString(expected.error).replace(QStringLiteral("--jobs"), QStringLiteral("-j")));
    QCOMPARE(parsed.paths, expected.paths);
    QCOMPARE(parsed.filesFrom, expected.filesFrom);
    QCOMPARE(parsed.nullSeparated, expected.nullSeparated);
    QCOMPARE(parsed.convert.outputFolder, expected.convert.outputFolder);
    QCOMPARE(parsed.convert.jobs, expected.convert.jobs);
    QCOMPARE(parsed.convert.quiet, expected.convert.quiet);
    QCOMPARE(parsed.convert.dryRun, expected.convert.dryRun);
}

void TestCommandLine::archiveOptions_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QString>("given"); // the options taken in, as letters: k(eep) s(kip) n (dry run) 0
    QTest::addColumn<QString>("filesFrom");
    QTest::addColumn<QString>("error");

    QTest::newRow("every archive option") << QByteArrayList{"--convert",    "--keep-folders", "--skip-existing", "--dry-run",
                                                            "--files-from", "list",           "--null",          "a"}
                                          << "ksn0"
                                          << "list" << QString();
    QTest::newRow("a list without operands") << QByteArrayList{"--convert", "--files-from", "-"} << ""
                                             << "-" << QString();
    QTest::newRow("keep-folders beside the source")
        << QByteArrayList{"--convert", "--keep-folders", "--beside-source", "a"} << "" << QString()
        << usage("--keep-folders and --beside-source cannot be given together");
    QTest::newRow("-0 without a list") << QByteArrayList{"--convert", "-0", "a"} << "" << QString()
                                       << usage("-0 works only with --files-from");
    QTest::newRow("an empty list name") << QByteArrayList{"--convert", "--files-from=", "a"} << "" << QString()
                                        << usage("--files-from needs a file, not an empty name");
    QTest::newRow("a dry run without --convert")
        << QByteArrayList{"-n", "a.avi"} << "" << QString() << usage("-n works only with --convert");
    QTest::newRow("an unknown letter in a bundle")
        << QByteArrayList{"--convert", "-qx", "a"} << "" << QString() << usage("unknown option \"-x\"");
    QTest::newRow("-j without its value") << QByteArrayList{"--convert", "a", "-j"} << "" << QString()
                                          << usage("-j needs a number");
    QTest::newRow("-j with no number attached") << QByteArrayList{"--convert", "-jx", "a"} << "" << QString()
                                                << usage("-j must be a whole number of at least 1, not \"x\"");
}

void TestCommandLine::archiveOptions()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QString, given);
    QFETCH(QString, error);
    const CommandLine::Parsed parsed = CommandLine::Parse(arguments, storedChoices());
    QCOMPARE(parsed.error, error);
    QCOMPARE(parsed.mode, error.isEmpty() ? Mode::Convert : Mode::UsageError);
    if (!error.isEmpty())
        return;
    QCOMPARE(parsed.convert.keepFolders, given.contains(QLatin1Char('k')));
    QCOMPARE(parsed.convert.skipExisting, given.contains(QLatin1Char('s')));
    QCOMPARE(parsed.convert.dryRun, given.contains(QLatin1Char('n')));
    QCOMPARE(parsed.nullSeparated, given.contains(QLatin1Char('0')));
    QTEST(parsed.filesFrom, "filesFrom");
}

void TestCommandLine::nameThatIsNotUtf8KeepsItsBytes_data()
{
    // Every way a name reaches the parser keeps its bytes, "=" and attached forms included.
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QString>("where"); // "path", "folder" or "list"
    const QByteArray name("caf\xe9 \xff.avi");
    QTest::newRow("an operand") << QByteArrayList{"--convert", "--", name} << "path";
    QTest::newRow("--output-folder DIR") << QByteArrayList{"--convert", "--output-folder", name, "a"} << "folder";
    QTest::newRow("--output-folder=DIR") << QByteArrayList{"--convert", "--output-folder=" + name, "a"} << "folder";
    QTest::newRow("-oDIR") << QByteArrayList{"--convert", "-o" + name, "a"} << "folder";
    QTest::newRow("--files-from=LIST") << QByteArrayList{"--convert", "--files-from=" + name} << "list";
}

void TestCommandLine::nameThatIsNotUtf8KeepsItsBytes()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QString, where);
    const QByteArray name("caf\xe9 \xff.avi");
    const CommandLine::Parsed parsed = CommandLine::Parse(arguments, storedChoices());
    QCOMPARE(parsed.mode, Mode::Convert);
    if (where == QLatin1String("folder"))
        QCOMPARE(Main::NativePath(parsed.convert.outputFolder), name);
    if (where == QLatin1String("list"))
        QCOMPARE(Main::NativePath(parsed.filesFrom), name);
    if (where != QLatin1String("path"))
        return;
    QCOMPARE(Main::NativePath(parsed.paths.constFirst()), name);
    QCOMPARE(ConvertReport::ReportLine(Outcome::Unreadable, parsed.paths.constFirst(), QString(), QStringLiteral("why")),
             QByteArray("unreadable\tcaf\xe9 \xff.avi\t-\twhy\n"));
}

void TestCommandLine::listedPaths_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("nullSeparated");
    QTest::addColumn<QByteArrayList>("paths");

    QTest::newRow("lines") << QByteArray("a.avi\nsub dir/b.avi\n") << false << QByteArrayList{"a.avi", "sub dir/b.avi"};
    QTest::newRow("no line end at the end") << QByteArray("a.avi\nb.avi") << false << QByteArrayList{"a.avi", "b.avi"};
    QTest::newRow("blank lines name nothing") << QByteArray("\na.avi\n\n") << false << QByteArrayList{"a.avi"};
    QTest::newRow("blanks and CR are part of a name") << QByteArray(" a.avi\r\n") << false << QByteArrayList{" a.avi\r"};
    QTest::newRow("NUL-separated, a line end inside a name")
        << QByteArray("two\nlines.avi\0\xff.avi\0", 20) << true << QByteArrayList{"two\nlines.avi", "\xff.avi"};
    QTest::newRow("nothing") << QByteArray() << true << QByteArrayList{};
}

void TestCommandLine::listedPaths()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, nullSeparated);
    QByteArrayList paths;
    for (const QString& path : CommandLine::ListedPaths(list, nullSeparated))
        paths.append(Main::NativePath(path));
    QTEST(paths, "paths");
}

void TestCommandLine::outputFolderMustExist_data()
{
    QTest::addColumn<QByteArrayList>("options");
    QTest::addColumn<QString>("stored"); // "@" stands for the existing temporary folder
    QTest::addColumn<QString>("error");  // the same

    QTest::newRow("given and there") << QByteArrayList{"--output-folder", "@"} << "/missing/" << QString();
    QTest::newRow("stored and there") << QByteArrayList{} << "@/" << QString();
    QTest::newRow("beside the source: no folder needed") << QByteArrayList{"--beside-source"} << "/missing/" << QString();
    QTest::newRow("given and missing") << QByteArrayList{"--output-folder", "@/none"} << "@/"
                                       << usage("the output folder \"@/none\" does not exist");
    QTest::newRow("given a file, not a folder")
        << QByteArrayList{"--output-folder", "@/file"} << "@/" << usage("the output folder \"@/file\" does not exist");
    QTest::newRow("stored and missing")
        << QByteArrayList{} << "/missing/"
        << usage("the stored output folder \"/missing/\" does not exist; give --output-folder DIR or --beside-source");
    QTest::newRow("stored empty") << QByteArrayList{} << ""
                                  << usage("no output folder is stored; give --output-folder DIR or --beside-source");
}

void TestCommandLine::outputFolderMustExist()
{
    QFETCH(QByteArrayList, options);
    QFETCH(QString, stored);
    QFETCH(QString, error);

    QTemporaryDir temp;
    QFile file(temp.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (QByteArray& option : options)
        option.replace('@', temp.path().toLocal8Bit());
    CommandLine::Defaults defaults = storedChoices();
    defaults.outputFolder = stored.replace(QLatin1Char('@'), temp.path());

    CommandLine::Parsed parsed = CommandLine::Parse(QByteArrayList{"--convert"} + options + QByteArrayList{"a.avi"}, defaults);
    QCOMPARE(parsed.mode, Mode::Convert);
    CommandLine::CheckOutputFolder(parsed);
    QCOMPARE(parsed.error, error.replace(QLatin1Char('@'), temp.path()));
    QCOMPARE(parsed.mode, error.isEmpty() ? Mode::Convert : Mode::UsageError);
}

void TestCommandLine::defaultsComeFromTheSettingsFile()
{
    TempSettings settings;
    const CommandLine::Defaults first = CommandLine::ReadDefaults();
    QCOMPARE(first.quality, QStringLiteral("100"));
    QCOMPARE(first.saveToFolder, QStringLiteral("1"));
    QCOMPARE(first.saveBesideSource, QStringLiteral("0"));
    QCOMPARE(first.outputFolder, Main::GetDesktopFolder());
    QVERIFY(first.processorCores >= 1);
    QVERIFY2(!QFile::exists(settings.file()), "reading the defaults wrote a setting");

    settings.preset(QStringLiteral("Slider1"), QStringLiteral("35"));
    settings.preset(QStringLiteral("Option1"), QStringLiteral("False"));
    settings.preset(QStringLiteral("Option2"), QStringLiteral("True"));
    settings.preset(QStringLiteral("Text1"), QString());
    const CommandLine::Defaults stored = CommandLine::ReadDefaults();
    QCOMPARE(stored.quality, QStringLiteral("35"));
    QCOMPARE(stored.saveToFolder, QStringLiteral("False"));
    QCOMPARE(stored.saveBesideSource, QStringLiteral("True"));
    QCOMPARE(stored.outputFolder, QString()); // stored empty stays empty, as in the window
}

void TestCommandLine::reportLine_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("converted") << int(Outcome::Converted) << QByteArray("/v/a.avi") << QByteArray("/o/a.mp4") << "785"
                               << QByteArray("converted\t/v/a.avi\t/o/a.mp4\t785\n");
    QTest::newRow("unreadable has no output")
        << int(Outcome::Unreadable) << QByteArray("/v/b.avi") << QByteArray() << "the bitrate could not be read"
        << QByteArray("unreadable\t/v/b.avi\t-\tthe bitrate could not be read\n");
    QTest::newRow("failed") << int(Outcome::Failed) << QByteArray("/v/c.avi") << QByteArray("/o/c.mp4")
                            << QString::fromUtf8("ffmpeg ended with status 1: No space left on device")
                            << QByteArray("failed\t/v/c.avi\t/o/c.mp4\tffmpeg ended with status 1: No space left on device\n");
    QTest::newRow("tab, line ends and backslash in names")
        << int(Outcome::Converted) << QByteArray("/v/a\tb\nc\rd\\e.avi") << QByteArray("/o/a\tb\nc\rd\\e.mp4") << "1"
        << QByteArray("converted\t/v/a\\tb\\nc\\rd\\\\e.avi\t/o/a\\tb\\nc\\rd\\\\e.mp4\t1\n");
    QTest::newRow("a reason over two lines stays one")
        << int(Outcome::Failed) << QByteArray("/v/d.avi") << QByteArray() << "first\r\nsecond"
        << QByteArray("failed\t/v/d.avi\t-\tfirst\\r\\nsecond\n");
    QTest::newRow("bytes that are not UTF-8 pass unchanged")
        << int(Outcome::Converted) << QByteArray("/v/\xff\xfe.avi") << QByteArray("/o/\xff\xfe.mp4") << QString::fromUtf8("12")
        << QByteArray("converted\t/v/\xff\xfe.avi\t/o/\xff\xfe.mp4\t12\n");
    QTest::newRow("quotes, $(...) and a leading dash are plain bytes")
        << int(Outcome::Converted) << QByteArray("-\"$(x)\".avi") << QByteArray("/o/-\"$(x)\".mp4") << "9"
        << QByteArray("converted\t-\"$(x)\".avi\t/o/-\"$(x)\".mp4\t9\n");
}

void TestCommandLine::reportLine()
{
    QFETCH(int, outcome);
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, output);
    QFETCH(QString, detail);
    QTEST(ConvertReport::ReportLine(Outcome(outcome), source, output, detail), "line");
    // The text form gives the same bytes wherever a name survives the way into a QString.
    const QString sourceText = QFile::decodeName(source);
    if (Main::NativePath(sourceText) == source)
        QTEST(ConvertReport::ReportLine(Outcome(outcome), sourceText, QFile::decodeName(output), detail), "line");
}

void TestCommandLine::converterProgress_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<bool>("ended");

    const QByteArray block = "frame=50\nfps=0.0\nout_time_us=2000000\nout_time_ms=2000000\nout_time=00:00:02.000000\n"
                             "speed=4x\nprogress=continue\n";
    QTest::newRow("nothing yet") << QByteArrayList{} << qint64(0) << false;
    QTest::newRow("one block") << QByteArrayList{block} << qint64(2000000) << false;
    QTest::newRow("a line split between reads")
        << QByteArrayList{"out_time_us=12", "34567\npro", "gress=end\n"} << qint64(1234567) << true;
    QTest::newRow("an unfinished line waits") << QByteArrayList{"out_time_us=5000000\nout_time_us=6"} << qint64(5000000) << false;
    QTest::newRow("CR LF line ends") << QByteArrayList{"out_time_us=700\r\nprogress=end\r\n"} << qint64(700) << true;
    QTest::newRow("only out_time_ms, in microseconds") << QByteArrayList{"out_time_ms=3500000\n"} << qint64(3500000) << false;
    QTest::newRow("only out_time") << QByteArrayList{"out_time=01:02:03.5\n"} << qint64(3723500000) << false;
    QTest::newRow("N/A and negative times before the first frame")
        << QByteArrayList{"out_time_us=800\nout_time_us=N/A\nout_time=-577014:32:22.775808\nout_time_ms=-9223372036854775807\n"}
        << qint64(800) << false;
    QTest::newRow("the latest block counts")
        << QByteArrayList{block, "out_time_us=2500000\nprogress=continue\n"} << qint64(2500000) << false;
    QTest::newRow("a runaway line is dropped")
        << QByteArrayList{QByteArray(5000, 'x'), "\nout_time_us=42\n"} << qint64(42) << false;
}

void TestCommandLine::converterProgress()
{
    QFETCH(QByteArrayList, pieces);
    ConverterProgress progress;
    for (const QByteArray& piece : pieces)
        progress.feed(piece);
    QTEST(progress.microsecondsDone(), "done");
    QTEST(progress.ended(), "ended");
}

void TestCommandLine::duration_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<qint64>("duration"); // -1: unknown
    QTest::addColumn<qint64>("done");
    QTest::addColumn<int>("percent"); // -1: unknown

    const QByteArray head = "Input #0, avi, from 'a.avi':\n  Metadata:\n    software        : Lavf59\n";
    QTest::newRow("the probe's line") << head + "  Duration: 00:01:23.40, start: 0.000000, bitrate: 1047 kb/s\n"
                                      << qint64(83400000) << qint64(41700000) << 50;
    QTest::newRow("CR line ends, hours") << QByteArray("x\r  Duration: 12:00:00.00, start: 0.0, bitrate: 5 kb/s\r")
                                         << qint64(43200000000) << qint64(43200000000 / 3) << 33;
    QTest::newRow("N/A") << head + "  Duration: N/A, start: 0.000000, bitrate: N/A\n" << qint64(-1) << qint64(5) << -1;
    QTest::newRow("no such line") << QByteArray("a.avi: Invalid data found when processing input\n") << qint64(-1) << qint64(5)
                                  << -1;
    QTest::newRow("zero length") << QByteArray("  Duration: 00:00:00.00, start: 0.0, bitrate: N/A\n") << qint64(-1) << qint64(0)
                                 << -1;
    QTest::newRow("a tag named DURATION is not the line")
        << QByteArray("    DURATION        : 00:00:09.000000000\n  Duration: 00:00:02.00, start: 0\n") << qint64(2000000)
        << qint64(3000000) << 100;
}

void TestCommandLine::duration()
{
    QFETCH(QByteArray, report);
    QFETCH(qint64, duration);
    QFETCH(qint64, done);
    QFETCH(int, percent);
    const std::optional<qint64> parsed = ConverterReport::DurationOf(report);
    QCOMPARE(parsed.value_or(-1), duration);
    QCOMPARE(ConverterTimes::PercentDone(done, parsed).value_or(-1), percent);
}

void TestCommandLine::statusLine_data()
{
    QTest::addColumn<StatusLine::Snapshot>("snapshot");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");

    StatusLine::Snapshot start;
    start.total = 20;
    QTest::newRow("at the start: no estimate") << start << 80 << "0/20 done | 0:00 elapsed, --:-- left";

    StatusLine::Snapshot busy;
    busy.finished = 3;
    busy.total = 20;
    busy.elapsedMs = 42'500;
    busy.running = {{QStringLiteral("/v/clip1.avi"), 45}, {QStringLiteral("/v/clip2.avi"), std::nullopt}};
    // 10 s of source done in 42.5 s; 30 s known over 3 sources, 15 sources unknown: 20 + 15 * 10 left.
    busy.sourceTimeDone = 10'000'000;
    busy.sourceTimeKnown = 30'000'000;
    busy.sourcesKnown = 3;
    busy.sourcesUnknown = 15;
    QTest::newRow("running, with an estimate")
        << busy << 80 << "3/20 done | clip1.avi 45%, clip2.avi --% | 0:42 elapsed, 12:03 left";
    QTest::newRow("narrow: the others are counted")
        << busy << 61 << "3/20 done | clip1.avi 45%, +1 more | 0:42 elapsed, 12:03 left";
    QTest::newRow("narrower: all are counted") << busy << 50 << "3/20 done | +2 more | 0:42 elapsed, 12:03 left";
    QTest::newRow("no room for a count: the times stay") << busy << 40 << "3/20 done | 0:42 elapsed, 12:03 left";
    QTest::newRow("no room for the times: the count of running ones") << busy << 30 << "3/20 done | +2 more";
    QTest::newRow("very narrow: only the count") << busy << 12 << "3/20 done";
    QTest::newRow("tiny: the count is cut") << busy << 4 << "3/20";

    StatusLine::Snapshot longNames = busy;
    longNames.running = {{QStringLiteral("/v/a rather long holiday recording.avi"), 7},
                         {QStringLiteral("/v/line\nbreak.avi"), 99}};
    QTest::newRow("long names shortened, control characters shown as ?")
        << longNames << 100 << "3/20 done | a rather long hol....avi 7%, line?break.avi 99% | 0:42 elapsed, 12:03 left";
    QTest::newRow("shorter names before counting")
        << longNames << 72 << "3/20 done | a rat....avi 7%, line?....avi 99% | 0:42 elapsed, 12:03 left";

    StatusLine::Snapshot hours = busy;
    hours.elapsedMs = 3'725'000;
    hours.running.clear();
    hours.sourcesUnknown = 0;
    QTest::newRow("hours, nothing running") << hours << 80 << "3/20 done | 1:02:05 elapsed, 2:04:10 left";

    StatusLine::Snapshot finished = hours;
    finished.finished = 20;
    finished.sourceTimeDone = finished.sourceTimeKnown;
    QTest::newRow("all done: nothing left") << finished << 80 << "20/20 done | 1:02:05 elapsed, 0:00 left";
}

void TestCommandLine::statusLine()
{
    QFETCH(StatusLine::Snapshot, snapshot);
    QFETCH(int, width);
    const QString line = StatusLine::Text(snapshot, width);
    QTEST(line, "line");
    QVERIFY(line.size() <= width);
}

void TestCommandLine::summaryLine_data()
{
    QTest::addColumn<ConvertReport::Totals>("totals");
    QTest::addColumn<QString>("line");
    QTest::newRow("a run") << ConvertReport::Totals{17, 2, 1, 0, 192'400, false}
                           << "clipwend: 17 converted, 2 unreadable, 1 failed in 3:12";
    QTest::newRow("interrupted") << ConvertReport::Totals{3, 0, 1, 5, 12'000, true}
                                 << "clipwend: 3 converted, 0 unreadable, 1 failed, 5 not started in 0:12 (interrupted)";
    QTest::newRow("over an hour") << ConvertReport::Totals{1, 0, 0, 0, 3'601'000, false}
                                  << "clipwend: 1 converted, 0 unreadable, 0 failed in 1:00:01";
    QTest::newRow("skipped ones counted") << ConvertReport::Totals{2, 0, 0, 0, 1'000, false, 1, 5}
                                          << "clipwend: 2 converted, 1 partial, 5 skipped, 0 unreadable, 0 failed in 0:01";
    QTest::newRow("a dry run") << ConvertReport::Totals{0, 1, 0, 0, 2'000, false, 0, 1, 3, true}
                               << "clipwend: 3 planned, 1 skipped, 1 unreadable, 0 failed in 0:02";
}

void TestCommandLine::summaryLine()
{
    QFETCH(ConvertReport::Totals, totals);
    QTEST(ConvertReport::SummaryLine(totals), "line");
}

void TestCommandLine::binaryAnswersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the start of standard output
    QTest::addColumn<QString>("err"); // the whole of standard error

    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: clipwend [FILE_OR_FOLDER...]\n" << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << "clipwend 1.0.0\n"
                                  "Copyright (C) 2026 Veltrane\n"
                                  "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                                  "This is free software: you are free to change and redistribute it.\n"
                                  "There is NO WARRANTY, to the extent permitted by law.\n"
                               << QString();
    QTest::newRow("bad quality")
        << QStringList{"--convert", "--quality", "abc", "a.avi"} << 2 << QString()
        << "clipwend: --quality must be a whole number from 1 to 100, not \"abc\". Try 'clipwend --help'.\n";
    QTest::newRow("a list that cannot be read")
        << QStringList{"--convert", "--beside-source", "--files-from", "/no/such/list"} << 2 << QString()
        << "clipwend: the list \"/no/such/list\" cannot be read: No such file or directory. Try 'clipwend --help'.\n";
    QTest::newRow("missing output folder") << QStringList{
        "--convert", "--output-folder", "/no/such/folder",
        "a.avi"} << 2 << QString() << "clipwend: the output folder \"/no/such/folder\" does not exist. Try 'clipwend --help'.\n";
}

void TestCommandLine::binaryAnswersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CLIPWEND_BINARY), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QTEST(program.exitCode(), "status");
    QVERIFY(QString::fromLocal8Bit(program.readAllStandardOutput()).startsWith(out));
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), err);
    QVERIFY2(QDir(config.path()).isEmpty(), "the command line wrote a setting");
}

void TestCommandLine::controlCharactersOnATerminal_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("plain") << QByteArray("converted\t/v/a.avi\t/o/a.mp4\t785\n")
                           << QByteArray("converted\t/v/a.avi\t/o/a.mp4\t785\n");
    QTest::newRow("terminal title") << QByteArray("failed\t/v/\x1b]0;pwned\x07.avi\t-\twhy\n")
                                    << QByteArray("failed\t/v/\\x1b]0;pwned\\x07.avi\t-\twhy\n");
    QTest::newRow("C1 control") << QByteArray("x\xc2\x9b"
                                              "2J\n")
                                << QByteArray("x\\xc2\\x9b"
                                              "2J\n");
    QTest::newRow("delete and UTF-8 kept") << QByteArray("\x7f\xc3\xa9\n") << QByteArray("\\x7f\xc3\xa9\n");
    QTest::newRow("inner line end") << QByteArray("a\nb\n") << QByteArray("a\\x0ab\n");
}

void TestCommandLine::controlCharactersOnATerminal()
{
    QFETCH(QByteArray, line);
    QTEST(TerminalOutput::ShownOnATerminal(line), "shown");
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
