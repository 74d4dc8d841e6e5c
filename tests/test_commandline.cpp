/*
 * Checks the command-line parser and the answers the program gives without a window, as Qt Test
 * data-driven slots. Each *_data slot adds named rows of arguments and expected results, and its
 * paired slot fetches one row and checks CommandLine::parse or a later step against it. Nearly
 * every parse uses the same storedChoices(), so when no option overrides them, the expected
 * quality, folder and jobs come from those choices. Lists named by --files-from are only recorded
 * by parse and are read afterwards by readFilesFrom. Two slots run the built program as a separate
 * process with its own temporary work and settings folders, and the last slot reads the man page
 * and the completion script as text.
 */
#include "CommandLineChoices.h"
#include "CommandLineRun.h"
#include "TempSettings.h"
#include "VideoFixtures.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineOptions.h"
#include "cli/ConvertReport.h"
#include "common/Paths.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <vector>

using CommandLine::Mode;
using CommandLine::SaveChoice;
using CommandLineChoices::storedChoices;
using CommandLineChoices::usage;
using Outcome = SourceResult::Status;

// The command line's arguments: every option in its long and short forms, the archive options,
// names whose bytes are not UTF-8, lists of names; the answers that need no window, in this
// process and from the built program without a display; and the man page and the completion
// naming every option.
class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arguments_data();
    void arguments();
    void shortOptionsEqualLongOnes_data();
    void shortOptionsEqualLongOnes();
    void archiveOptions_data();
    void archiveOptions();
    void nameThatIsNotUtf8KeepsItsBytes_data();
    void nameThatIsNotUtf8KeepsItsBytes();
    void listedPaths_data();
    void listedPaths();
    void listsAreReadBeforeTheRun_data();
    void listsAreReadBeforeTheRun();
    void answersWithoutWindow_data();
    void answersWithoutWindow();
    void binaryAnswersWithoutDisplay_data();
    void binaryAnswersWithoutDisplay();
    void buildWithoutWindowSaysSo_data();
    void buildWithoutWindowSaysSo();
    void manPageAndCompletionNameEveryOption();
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

    // The columns are int, so the enum values are stored as plain ints and compared the same way
    // in arguments().
    const int folder = int(SaveChoice::OutputFolder);
    const int beside = int(SaveChoice::BesideSource);
    // With no paths the mode is Window, otherwise WindowWithPaths; the remaining columns stay zero
    // or empty because arguments() returns before it compares convert settings for these modes.
    auto window = [](const char* name, const QByteArrayList& arguments, const QStringList& paths) {
        QTest::newRow(name) << arguments << int(paths.isEmpty() ? Mode::Window : Mode::WindowWithPaths) << paths << 0 << 0
                            << QString() << 0 << false << QString();
    };
    window("no arguments", {}, {});
    window("files and folders", {"a.avi", "some folder"}, {"a.avi", "some folder"});
    // After "--", every argument is a name, even one spelled like an option.
    window("-- lets a name begin with -", {"--", "-odd.avi", "--help"}, {"-odd.avi", "--help"});
    window("a lone - is a name", {"-"}, {"-"});

    auto answer = [](const char* name, const QByteArrayList& arguments, Mode mode) {
        QTest::newRow(name) << arguments << int(mode) << QStringList() << 0 << 0 << QString() << 0 << false << QString();
    };
    answer("--help", {"--help"}, Mode::Help);
    answer("-h", {"-h"}, Mode::Help);
    answer("--version", {"--version"}, Mode::Version);
    // Taken with the row "an error before --help", this fixes the order: whichever of --help and a
    // bad option comes first decides the result.
    answer("--help wins over what follows", {"--convert", "--help", "--bogus"}, Mode::Help);

    auto convert = [](const char* name, const QByteArrayList& arguments, const QStringList& paths, int quality, int save,
                      const QString& folder, int jobs, bool quiet) {
        QTest::newRow(name) << arguments << int(Mode::Convert) << paths << quality << save << folder << jobs << quiet
                            << QString();
    };
    // The values 70, "/stored/" and 3 are what these rows expect from storedChoices() when no
    // option overrides them.
    convert("stored choices and every core", {"--convert", "a.avi"}, {"a.avi"}, 70, folder, "/stored/", 3, false);
    convert("every option", {"--convert", "--quality", "50", "--output-folder", "/out", "--jobs", "2", "--quiet", "a", "b"},
            {"a", "b"}, 50, folder, "/out", 2, true);
    // Only the first "=" splits an option from its value, so "--output-folder=/o=p" gives the
    // folder "/o=p".
    convert("--opt=value forms", {"--convert", "--quality=1", "--output-folder=/o=p", "--jobs=1", "a"}, {"a"}, 1, folder, "/o=p",
            1, false);
    // --convert need not come first, and options after operands still apply.
    convert("options after the paths", {"a", "--convert", "b", "--quality", "100"}, {"a", "b"}, 100, folder, "/stored/", 3,
            false);
    convert("--beside-source", {"--convert", "--beside-source", "a"}, {"a"}, 70, beside, QString(), 3, false);
    convert("the last of a repeated option wins", {"--convert", "--quality", "10", "--quality", "20", "a"}, {"a"}, 20, folder,
            "/stored/", 3, false);
    // An option that takes a value consumes the next argument whole, even when that argument
    // begins with "-".
    convert("an option's value may begin with -", {"--convert", "--output-folder", "-out", "a"}, {"a"}, 70, folder, "-out", 3,
            false);
    // After "--", "--quality" and "-x" are operands, so no usage error is expected for them.
    convert("options end at --", {"--convert", "--", "--quality", "-x"}, {"--quality", "-x"}, 70, folder, "/stored/", 3, false);
    // "007" is read as the number 7, not rejected for its leading zeros.
    convert("leading zeros are still whole numbers", {"--convert", "--quality", "007", "a"}, {"a"}, 7, folder, "/stored/", 3,
            false);

    // Error rows expect mode usageError and the message built by usage(); the other columns are
    // not compared for them.
    auto error = [](const char* name, const QByteArrayList& arguments, const QString& error) {
        QTest::newRow(name) << arguments << int(Mode::usageError) << QStringList() << 0 << 0 << QString() << 0 << false << error;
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
    // The newline in the value appears as the two characters backslash and n, so the message stays
    // on one line.
    error("a line end in a value stays escaped", {"--convert", "--quality", "5\n0", "a"},
          usage("--quality must be a whole number from 1 to 100, not \"5\\n0\""));
    error("quality without its value", {"--convert", "a", "--quality"}, usage("--quality needs a percentage"));
    error("output folder without its value", {"--convert", "a", "--output-folder"}, usage("--output-folder needs a folder"));
    error("empty output folder", {"--convert", "--output-folder=", "a"},
          usage("--output-folder needs a folder, not an empty name"));
    error("jobs 0", {"--convert", "--jobs", "0", "a"}, usage("--jobs must be a whole number of at least 1, not \"0\""));
    // 99999999999 is larger than a 32-bit int can hold (2147483647), yet it gets the same message
    // as 0 instead of wrapping to some other number.
    error("jobs too many for a number", {"--convert", "--jobs", "99999999999", "a"},
          usage("--jobs must be a whole number of at least 1, not \"99999999999\""));
    error("both output choices", {"--convert", "--beside-source", "--output-folder", "/o", "a"},
          usage("--output-folder and --beside-source cannot be given together"));
    // A path must be given; the options alone are not enough.
    error("--convert without a path", {"--convert", "--quality", "50"}, usage("--convert needs at least one file or folder"));
    error("--convert with only --", {"--convert", "--"}, usage("--convert needs at least one file or folder"));
    error("quality without --convert", {"--quality", "50", "a.avi"}, usage("--quality works only with --convert"));
    error("quiet without --convert", {"a.avi", "--quiet"}, usage("--quiet works only with --convert"));
    error("a flag given a value", {"--convert", "--quiet=yes", "a"}, usage("--quiet takes no value"));
    error("--help given a value", {"--help=x"}, usage("--help takes no value"));
}

void TestCommandLine::arguments()
{
    // Only arguments and mode are fetched by name here; QTEST fetches the other columns by their
    // names when it compares them.
    QFETCH(QByteArrayList, arguments);
    QFETCH(int, mode);

    const CommandLine::Parsed parsed = CommandLine::parse(arguments, storedChoices());
    QCOMPARE(int(parsed.mode), mode);
    QTEST(parsed.error, "error");
    // Paths are compared only for modes that carry them; Help, Version and usageError rows leave
    // them unchecked.
    if (parsed.mode == Mode::Window || parsed.mode == Mode::WindowWithPaths || parsed.mode == Mode::Convert) {
        QTEST(parsed.paths, "paths");
    }
    // Convert settings are checked only in Convert mode, which is also the only mode whose rows
    // fill those columns.
    if (parsed.mode != Mode::Convert)
        return;
    QTEST(parsed.convert.quality, "quality");
    QTEST(int(parsed.convert.save), "save");
    QTEST(parsed.convert.outputFolder, "folder");
    QTEST(parsed.convert.jobs, "jobs");
    QTEST(parsed.convert.quiet, "quiet");
}

void TestCommandLine::shortOptionsEqualLongOnes_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArrayList>("longForm");

    // Each row pairs a short form with its long form, and the test expects both to parse alike, so
    // this table holds no results of its own.
    QTest::newRow("-o DIR") << QByteArrayList{"--convert", "-o", "/out", "a"}
                            << QByteArrayList{"--convert", "--output-folder", "/out", "a"};
    QTest::newRow("-oDIR") << QByteArrayList{"--convert", "-o/out", "a"}
                           << QByteArrayList{"--convert", "--output-folder=/out", "a"};
    QTest::newRow("-j N and -jN") << QByteArrayList{"--convert", "-j", "4", "-j5", "a"}
                                  << QByteArrayList{"--convert", "--jobs", "4", "--jobs", "5", "a"};
    QTest::newRow("bundled flags") << QByteArrayList{"--convert", "-qn", "a"}
                                   << QByteArrayList{"--convert", "--quiet", "--dry-run", "a"};
    // In "-qnj2", q and n are flags, and j takes the rest of the argument, "2", as its value.
    QTest::newRow("bundled flags, then a value attached")
        << QByteArrayList{"--convert", "-qnj2", "a"} << QByteArrayList{"--convert", "-q", "-n", "--jobs", "2", "a"};
    // "o" ends the bundle without a value attached, so it takes the next argument, "-dir", even
    // though it begins with "-".
    QTest::newRow("bundled flags, then a value in the next argument")
        << QByteArrayList{"--convert", "-qo", "-dir", "a"}
        << QByteArrayList{"--convert", "--quiet", "--output-folder", "-dir", "a"};
    // Once a letter takes a value, the rest of the bundle is that value: "-onq" sets the folder to
    // "nq" and gives no -n or -q.
    QTest::newRow("a value's letters are no options")
        << QByteArrayList{"--convert", "-onq", "a"} << QByteArrayList{"--convert", "--output-folder", "nq", "a"};
    QTest::newRow("-0") << QByteArrayList{"--convert", "-0", "--files-from", "-"}
                        << QByteArrayList{"--convert", "--null", "--files-from=-"};
    // "-h" inside a bundle gives Help, as --help does, despite --convert.
    QTest::newRow("-h in a bundle") << QByteArrayList{"--convert", "-qh"} << QByteArrayList{"--help"};
    QTest::newRow("errors name the option as written")
        << QByteArrayList{"--convert", "-j", "0", "a"} << QByteArrayList{"--convert", "--jobs", "0", "a"};
}

void TestCommandLine::shortOptionsEqualLongOnes()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArrayList, longForm);
    const CommandLine::Parsed parsed = CommandLine::parse(arguments, storedChoices());
    const CommandLine::Parsed expected = CommandLine::parse(longForm, storedChoices());
    QCOMPARE(parsed.mode, expected.mode);
    // The expected text is rewritten from "--jobs" to "-j"; an empty error stays empty, so rows
    // without errors still compare equal.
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
    QTest::addColumn<QStringList>("filesFrom");
    QTest::addColumn<QString>("error");

    // The expected letters "ksn0" mean all four archive flags are set.
    QTest::newRow("every archive option") << QByteArrayList{"--convert",    "--keep-folders", "--skip-existing", "--dry-run",
                                                            "--files-from", "list",           "--null",          "a"}
                                          << "ksn0" << QStringList{"list"} << QString();
    // --files-from counts as a source of paths for --convert, so no operand is needed and paths
    // stay empty.
    QTest::newRow("a list without operands")
        << QByteArrayList{"--convert", "--files-from", "-"} << "" << QStringList{"-"} << QString();
    // Both list names are kept, in the order given, not only the last one as with --quality.
    QTest::newRow("two lists, both in order")
        << QByteArrayList{"--convert", "--files-from", "b", "--files-from=a"} << "" << QStringList{"b", "a"} << QString();
    QTest::newRow("keep-folders beside the source")
        << QByteArrayList{"--convert", "--keep-folders", "--beside-source", "a"} << "" << QStringList()
        << usage("--keep-folders and --beside-source cannot be given together");
    // The message names the option as written, "-0", not "--null".
    QTest::newRow("-0 without a list") << QByteArrayList{"--convert", "-0", "a"} << "" << QStringList()
                                       << usage("-0 works only with --files-from");
    QTest::newRow("an empty list name") << QByteArrayList{"--convert", "--files-from=", "a"} << "" << QStringList()
                                        << usage("--files-from needs a file, not an empty name");
    QTest::newRow("a dry run without --convert")
        << QByteArrayList{"-n", "a.avi"} << "" << QStringList() << usage("-n works only with --convert");
    QTest::newRow("an unknown letter in a bundle")
        << QByteArrayList{"--convert", "-qx", "a"} << "" << QStringList() << usage("unknown option \"-x\"");
    // -j without its value asks for "a number", while --quality asks for "a percentage".
    QTest::newRow("-j without its value") << QByteArrayList{"--convert", "a", "-j"} << "" << QStringList()
                                          << usage("-j needs a number");
    QTest::newRow("-j with no number attached") << QByteArrayList{"--convert", "-jx", "a"} << "" << QStringList()
                                                << usage("-j must be a whole number of at least 1, not \"x\"");
}

void TestCommandLine::archiveOptions()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QString, given);
    QFETCH(QString, error);
    const CommandLine::Parsed parsed = CommandLine::parse(arguments, storedChoices());
    QCOMPARE(parsed.error, error);
    // The mode follows from the row: Convert when no error is expected, otherwise usageError.
    QCOMPARE(parsed.mode, error.isEmpty() ? Mode::Convert : Mode::usageError);
    if (!error.isEmpty())
        return;
    // Each flag must be set exactly when its letter appears in "given"; an empty "given" expects
    // all four to be false.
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
    // The test slot spells out the same bytes, since this table carries only where the name should
    // arrive, not the name itself.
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
    const CommandLine::Parsed parsed = CommandLine::parse(arguments, storedChoices());
    QCOMPARE(parsed.mode, Mode::Convert);
    // The parsed QString is turned back into bytes through Paths::nativePath, so the check is for
    // a byte-for-byte round trip.
    if (where == QLatin1String("folder"))
        QCOMPARE(Paths::nativePath(parsed.convert.outputFolder), name);
    if (where == QLatin1String("list"))
        QCOMPARE(Paths::nativePath(parsed.filesFrom.value(0)), name);
    if (where != QLatin1String("path"))
        return;
    QCOMPARE(Paths::nativePath(parsed.paths.constFirst()), name);
    // The report line holds tab-separated fields: the status word, the path in its original bytes,
    // "-" for the empty output name, and the reason, ending in a newline.
    QCOMPARE(ConvertReport::reportLine(Outcome::Unreadable, parsed.paths.constFirst(), QString(), QStringLiteral("why")),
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
    // Names are not trimmed: a list with CRLF line ends gives names that end in CR.
    QTest::newRow("blanks and CR are part of a name") << QByteArray(" a.avi\r\n") << false << QByteArrayList{" a.avi\r"};
    // The length 20 is given because the char* constructor would stop at the first NUL: 13 bytes
    // for the first name plus a NUL, then 5 bytes plus a NUL.
    QTest::newRow("NUL-separated, a line end inside a name")
        << QByteArray("two\nlines.avi\0\xff.avi\0", 20) << true << QByteArrayList{"two\nlines.avi", "\xff.avi"};
    // An empty list yields no names, not one empty name.
    QTest::newRow("nothing") << QByteArray() << true << QByteArrayList{};
}

void TestCommandLine::listedPaths()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, nullSeparated);
    QByteArrayList paths;
    // Each listed path is turned back into bytes so it can be compared with the byte rows.
    for (const QString& path : CommandLine::listedPaths(list, nullSeparated))
        paths.append(Paths::nativePath(path));
    QTEST(paths, "paths");
}

void TestCommandLine::listsAreReadBeforeTheRun_data()
{
    // The lists' contents by file name "a" and "b", the lists named in order, and what comes of
    // them: the paths added after the operand "op.avi", or the usage error.
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("error");

    // The lists are read in the order they are named, "b" before "a", and their names follow the
    // operand.
    QTest::newRow("two lists, both read, in order")
        << QByteArray("a1.avi\na2.avi\n") << QByteArray("b1.avi\n") << QByteArrayList{"--files-from", "b", "--files-from", "a"}
        << QStringList{"b1.avi", "a1.avi", "a2.avi"} << QString();
    // Length 16 keeps the embedded NULs. Without -0, a list holding NUL bytes is a usage error
    // rather than being split at the NULs.
    QTest::newRow("find -print0 read as lines")
        << QByteArray("x/1.avi\0x/2.avi\0", 16) << QByteArray() << QByteArrayList{"--files-from", "a"} << QStringList()
        << "the list \"a\" holds NUL bytes; give -0 (--null) for a list whose names end with NUL bytes";
    // An error in a later list fails the whole run, even though the first list was read without
    // trouble.
    QTest::newRow("a later list read as lines stops the run too")
        << QByteArray("ok.avi\n") << QByteArray("\0", 1) << QByteArrayList{"--files-from", "a", "--files-from", "b"}
        << QStringList() << "the list \"b\" holds NUL bytes; give -0 (--null) for a list whose names end with NUL bytes";
    QTest::newRow("find -print0 read with -0")
        << QByteArray("x/1.avi\0x/2.avi\0", 16) << QByteArray() << QByteArrayList{"-0", "--files-from", "a"}
        << QStringList{"x/1.avi", "x/2.avi"} << QString();
}

void TestCommandLine::listsAreReadBeforeTheRun()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(QByteArrayList, arguments);
    QFETCH(QStringList, paths);
    QFETCH(QString, error);
    // The folder and the lists in it are removed when this slot returns.
    QTemporaryDir lists;
    // Both files are written for every row, empty when a row does not use one. Each QFile closes
    // at the end of its iteration, so the contents are on disk before the lists are read.
    for (const auto& [name, content] : {std::pair{"a", a}, std::pair{"b", b}}) {
        QFile file(lists.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QString wasCurrent = QDir::currentPath();
    // The list names "a" and "b" are relative, so the current folder is moved to the lists. It is
    // moved back before any comparison, because a failing QCOMPARE returns from the slot and would
    // otherwise leave the process in a removed folder.
    QDir::setCurrent(lists.path());
    // The fixed prefix makes every row a Convert run with the operand "op.avi", which is why the
    // expected paths start with it.
    CommandLine::Parsed parsed = CommandLine::parse(
        QByteArrayList{"--convert", "--beside-source"} + arguments + QByteArrayList{"op.avi"}, storedChoices());
    // parse only records the list names; readFilesFrom reads them, appends their names to paths,
    // or sets the error and the usageError mode.
    CommandLine::readFilesFrom(parsed);
    QDir::setCurrent(wasCurrent);
    QCOMPARE(parsed.error, error);
    QCOMPARE(parsed.mode, error.isEmpty() ? Mode::Convert : Mode::usageError);
    if (error.isEmpty())
        QCOMPARE(parsed.paths, QStringList{"op.avi"} + paths);
}

namespace {

// What the program answers without converting, by its arguments: the exit status, the start of
// standard output and the whole of standard error. The built program is asked only the first
// rows; the rest are answered in this process.
void addAnswerRows(bool everyRow)
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the start of standard output
    QTest::addColumn<QString>("err"); // the whole of standard error

    // Only these first two rows reach the built program; everyone else runs in this process.
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: clipwend [FILE_OR_FOLDER...]\n" << QString();
    QTest::newRow("bad quality")
        << QStringList{"--convert", "--quality", "abc", "a.avi"} << 2 << QString()
        << "clipwend: --quality must be a whole number from 1 to 100, not \"abc\". Try 'clipwend --help'.\n";
    if (!everyRow)
        return;
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << "clipwend 1.0.0\n"
                                  "Copyright (C) 2026 Veltrane\n"
                                  "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                                  "This is free software: you are free to change and redistribute it.\n"
                                  "There is NO WARRANTY, to the extent permitted by law.\n"
                               << QString();
    // The message ends with the system's text for a missing file.
    QTest::newRow("a list that cannot be read")
        << QStringList{"--convert", "--beside-source", "--files-from", "/no/such/list"} << 2 << QString()
        << "clipwend: the list \"/no/such/list\" cannot be read: No such file or directory. Try 'clipwend --help'.\n";
    QTest::newRow("missing output folder") << QStringList{
        "--convert", "--output-folder", "/no/such/folder",
        "a.avi"} << 2 << QString() << "clipwend: the output folder \"/no/such/folder\" does not exist. Try 'clipwend --help'.\n";
    // This row relies on /etc/passwd existing as an ordinary file.
    QTest::newRow("output folder that is a file")
        << QStringList{"--convert", "-o", "/etc/passwd", "a.avi"} << 2 << QString()
        << "clipwend: the output folder \"/etc/passwd\" is not a folder. Try 'clipwend --help'.\n";
}

// A stdio stream into memory, for what the program would print.
class MemoryStream {
public:
    // open_memstream allocates the buffer itself and updates m_data and m_size when the stream is
    // flushed or closed.
    MemoryStream() : m_file(::open_memstream(&m_data, &m_size)) {}
    ~MemoryStream()
    {
        // The stream is closed before the buffer is freed, because closing may still write to the
        // buffer or reallocate it.
        if (m_file)
            std::fclose(m_file);
        std::free(m_data);
    }
    std::FILE* file() const { return m_file; }
    // The flush brings m_data and m_size up to date with what was written; without it, the text
    // could be empty or cut short.
    QString text() const
    {
        std::fflush(m_file);
        return QString::fromLocal8Bit(m_data, qsizetype(m_size));
    }

private:
    // m_data and m_size are declared before m_file, so their initializers run first; in the other
    // order, they would reset the pointer and size that open_memstream had just set.
    char* m_data = nullptr;
    size_t m_size = 0;
    // Null when open_memstream fails, which the test checks before it writes anything.
    std::FILE* m_file;
};

} // namespace

void TestCommandLine::answersWithoutWindow_data() { addAnswerRows(true); }

void TestCommandLine::answersWithoutWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // The settings folder it provides must still be empty at the end, which shows that answering
    // wrote no setting.
    const TempSettings settings;
    // The bytes stay alive in this vector while argv points into them. argv is built only once the
    // vector is complete, starts with a program name and ends with a null pointer, as main's argv
    // does.
    std::vector<QByteArray> bytes{"clipwend"};
    for (const QString& argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    std::vector<const char*> argv;
    for (const QByteArray& argument : bytes)
        argv.push_back(argument.constData());
    argv.push_back(nullptr);
    const MemoryStream output;
    const MemoryStream errors;
    QVERIFY(output.file() && errors.file());

    // fromProcess takes argc and argv as main receives them, so this goes through the same entry
    // path as the program.
    const CommandLine::Parsed parsed = CommandLine::fromProcess(int(bytes.size()), argv.data());
    // answerWithoutWindow prints to the two given streams and returns the exit status, which is
    // compared with the row's status.
    QTEST(CommandLine::answerWithoutWindow(parsed, output.file(), errors.file()), "status");
    // Only the start of the output is compared, and the whole output is shown if it differs.
    QVERIFY2(output.text().startsWith(out), qPrintable(output.text()));
    QCOMPARE(errors.text(), err);
    QVERIFY2(QDir(settings.folder()).isEmpty(), "the command line wrote a setting");
}

void TestCommandLine::binaryAnswersWithoutDisplay_data() { addAnswerRows(false); }

void TestCommandLine::binaryAnswersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QTemporaryDir work;
    QTemporaryDir config;
    // The program gets 30000 ms; a negative status means it had to be stopped.
    const CommandLineRun::Result run = CommandLineRun(work.path(), config.path()).run(CommandLineRun::binary(), arguments, 30000);
    QVERIFY2(run.status >= 0, "it did not end by itself");
    QTEST(run.status, "status");
    QVERIFY(run.output.startsWith(out));
    QCOMPARE(run.errors, err);
    QVERIFY2(QDir(config.path()).isEmpty(), "the command line wrote a setting");
}

void TestCommandLine::buildWithoutWindowSaysSo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("a file to open") << QStringList{QStringLiteral("a.avi")};
}

// Built without the window (CLIPWEND_GUI=OFF), the program asked for it says that it has none,
// fails and opens nothing, and still converts with --convert.
void TestCommandLine::buildWithoutWindowSaysSo()
{
#ifndef CLIPWEND_WITHOUT_WINDOW
    // QSKIP ends the slot in a build that has the window, so the lines below run only in a build
    // without it.
    QSKIP("this build has the window");
#endif
    QFETCH(QStringList, arguments);
    QTemporaryDir work;
    QTemporaryDir config;
    const CommandLineRun commandLine(work.path(), config.path());
    const CommandLineRun::Result asked = commandLine.run(CommandLineRun::binary(), arguments, 30000);
    // Asking for the window fails with the usage-error status, prints nothing to standard output
    // and prints one line to standard error.
    QCOMPARE(asked.status, CommandLine::ExitUsageError);
    QCOMPARE(asked.output, QString());
    QCOMPARE(asked.errors, CommandLine::noWindowLine() + QLatin1Char('\n'));
    QVERIFY2(QDir(config.path()).isEmpty(), "the command line wrote a setting");

    const QString clip = work.filePath(QStringLiteral("clip.avi"));
    // A real clip is made so that --convert has something to convert in this build.
    QVERIFY(VideoFixtures::makeAvi(clip));
    const CommandLineRun::Result converted = commandLine.convert({QStringLiteral("--beside-source"), clip});
    QCOMPARE(converted.status, CommandLine::ExitAllConverted);
    // One input gives one report line, which starts with the status word and the clip's path.
    QCOMPARE(converted.lines.size(), 1);
    QVERIFY2(converted.lines[0].startsWith(QStringLiteral("converted\t") + clip), qPrintable(converted.lines[0]));
}

namespace {

QString sourceFile(const char* path)
{
    QFile file(QString::fromUtf8(path));
    // A file that cannot be opened gives an empty string, which the isEmpty checks in the caller
    // catch just as they catch an empty file.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Where a reader of the man page looks for an option: the synopsis, and the head of each item
// (the line after ".TP").
QStringList manPageHeads(const QString& page)
{
    QStringList heads;
    const QStringList lines = page.split(QLatin1Char('\n'));
    bool synopsis = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Every ".SH" line switches the synopsis state, so ".SH SYNOPSIS" itself and every line up
        // to the next ".SH" are collected.
        if (lines[i].startsWith(QLatin1String(".SH")))
            synopsis = lines[i] == QLatin1String(".SH SYNOPSIS");
        // The check i > 0 keeps the first line from reading lines[-1].
        if (synopsis || (i > 0 && lines[i - 1] == QLatin1String(".TP")))
            heads.append(lines[i]);
    }
    return heads;
}

} // namespace

void TestCommandLine::manPageAndCompletionNameEveryOption()
{
    // The two macros supply the source paths of the man page and the completion script as C
    // strings.
    const QString page = sourceFile(CLIPWEND_MAN_PAGE);
    const QString completion = sourceFile(CLIPWEND_COMPLETION);
    QVERIFY(!page.isEmpty());
    QVERIFY(!completion.isEmpty());
    const QString heads = manPageHeads(page).join(QLatin1Char('\n'));
    // The words completed after "-", and those the completion skips as an option's value.
    const QString wordList = completion.section(QStringLiteral("compgen -W '"), 1).section(QLatin1Char('\''), 0, 0);
    const QStringList offered = wordList.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // This takes the text before the first ") ((i++))", then the last line of it, which is a case
    // pattern such as "--quality|-o" listing the options whose value is skipped.
    const QString skipping = completion.section(QStringLiteral(") ((i++))"), 0, 0).section(QLatin1Char('\n'), -1);
    QStringList valueTaking;
    for (const QString& word : skipping.split(QLatin1Char('|')))
        valueTaking.append(word.trimmed());
    QVERIFY(!offered.isEmpty());
    QVERIFY(!valueTaking.isEmpty());

    // Each option is checked by its long name and, when its letter is not 0, by "-" followed by
    // that letter.
    for (const CommandLine::Option& option : CommandLine::options()) {
        QStringList spellings{QString::fromLatin1(option.name)};
        if (option.letter != 0)
            spellings.append(QStringLiteral("-") + QLatin1Char(option.letter));
        for (const QString& spelling : spellings) {
            // roff writes a hyphen as "\-"; "\-\-files" is no mention of "\-\-files\-from".
            const QString roff = QString(spelling).replace(QLatin1Char('-'), QStringLiteral("\\-"));
            // The lookahead rejects a match followed by a letter, a digit or "\-", so "\-o" is not
            // taken as found inside "\-\-output".
            const QRegularExpression named(QRegularExpression::escape(roff) + QStringLiteral("(?![A-Za-z0-9]|\\\\-)"));
            QVERIFY2(named.match(heads).hasMatch(), qPrintable(spelling + QStringLiteral(" is missing in the man page")));
            QVERIFY2(offered.contains(spelling), qPrintable(spelling + QStringLiteral(" is not completed")));
            // An option must appear in the skip pattern exactly when it takes a value; otherwise
            // completion would offer options where a value belongs, or skip a real operand.
            QVERIFY2(valueTaking.contains(spelling) == option.takesValue(),
                     qPrintable(spelling + QStringLiteral(": the completion mistakes whether it takes a value")));
        }
    }
}

// QTEST_GUILESS_MAIN runs the tests without a display, as the slots answering without a window
// require.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
