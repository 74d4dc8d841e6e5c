/*
 * Drives BitrateProbe and SourceConverter against two converters. One is a fake whose report and
 * behaviour each source file scripts through VideoFixtures::writeInstructions; the other is the
 * installed ffmpeg, run on small AVIs made for each test. The members m_work, m_data, m_temp and
 * m_wait come from ProbeScene, and initTestCase prepares them once before any test runs.
 * ScriptedDialogs collects the error dialogs that a probe's failures raise through
 * showErrorDialog. The tests check the bitrate returned, the exact dialog text, that no report is
 * left in the work folder, and that a requested stop starts no further converter.
 */
#include "ConverterReportLines.h"
#include "ErrorTexts.h"
#include "ProbeScene.h"
#include "ScriptedDialogs.h"
#include "VideoFixtures.h"
#include "convert/BitrateProbe.h"
#include "convert/ConversionSetup.h"
#include "convert/ConverterWait.h"
#include "convert/SourceConverter.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace ConverterReportLines;

// The bitrate probe: what it reads from the converter's report, the reports it leaves nobody, the
// real converter on small files, files it must not hand over, and awkward names.
class TestProbe : public QObject, private ProbeScene {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepare(); }
    void reportsOfTheFake_data();
    void reportsOfTheFake();
    void anotherProbesReportIsLeftAlone();
    void reportsAreRemovedWhenRead();
    void reportThatCannotBeCreatedIsShownOnce();
    void realConverterOnSmallFiles_data();
    void realConverterOnSmallFiles();
    void theFilesOwnWordsSetNoBitrate_data();
    void theFilesOwnWordsSetNoBitrate();
    void specialFilesAreNotHandedOver();
    void awkwardNamesReachTheConverterIntact_data();
    void awkwardNamesReachTheConverterIntact();
    void stopStartsNoFurtherConverter_data();
    void stopStartsNoFurtherConverter();

private:
    // The probe's bitrate, its failures shown as the window's edge shows them.
    qint32 probe(const QString& source, const QString& converter = VideoFixtures::fakeConverter())
    {
        // A fresh ConversionSetup per call, so a stop requested on one setup never reaches the
        // next probe.
        ConversionSetup setup{converter, m_work};
        return shown(BitrateProbe::probe(source, setup, m_wait)).bitrate;
    }
    static BitrateProbe::ProbeOutcome shown(const BitrateProbe::ProbeOutcome& outcome)
    {
        // Each failure the probe collected is raised as a dialog here, so a test holding
        // ScriptedDialogs sees it; the outcome itself passes through unchanged.
        for (const StepFailure& failure : outcome.failures)
            showErrorDialog(failure);
        return outcome;
    }
};

void TestProbe::reportsOfTheFake_data()
{
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<QString>("sourceName");
    // Kilobits per second as read from the duration line; 0 means no value was taken.
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<QString>("dialogLastLine"); // empty: no dialog

    const QString plain = QStringLiteral("clip.avi");
    // kDuration1047 and kStream are ready-made report lines from ConverterReportLines; only the
    // duration line decides the bitrate.
    QTest::newRow("worked example") << QStringList{QStringLiteral("Input #0, avi, from 'x':"), kDuration1047, kStream} << false
                                    << plain << 1047 << QString();
    QTest::newRow("CR LF line ends") << QStringList{kDuration1047, kStream} << true << plain << 1047 << QString();
    QTest::newRow("not available") << QStringList{QStringLiteral("  Duration: N/A, start: 0.000000, bitrate: N/A")} << false
                                   << plain << 0 << QString();
    // Values past 16 bits are kept whole. One beyond the signed 32-bit range, such as 3000000000,
    // gives 0 and an overflow dialog whose last line shows the value read.
    QTest::newRow("16-bit limit") << QStringList{durationLine(QStringLiteral("32767 kb/s"))} << false << plain << 32767
                                  << QString();
    QTest::newRow("five digits") << QStringList{durationLine(QStringLiteral("40000 kb/s"))} << false << plain << 40000
                                 << QString();
    QTest::newRow("six digits") << QStringList{durationLine(QStringLiteral("184320 kb/s"))} << false << plain << 184320
                                << QString();
    QTest::newRow("beyond 32 bits") << QStringList{durationLine(QStringLiteral("3000000000 kb/s"))} << false << plain << 0
                                    << QStringLiteral("kbps: 3000000000");
    // A report with no duration line gives 0 and no dialog, so an unreadable file is not shown as
    // a failure.
    QTest::newRow("no duration line") << QStringList{QStringLiteral("x: Invalid data found when processing input")} << false
                                      << plain << 0 << QString();
    // With two duration lines there is no telling which one the converter wrote, so the probe
    // takes neither and returns 0 quietly.
    QTest::newRow("two duration lines: neither is the converter's for sure")
        << QStringList{durationLine(QStringLiteral("300 kb/s")), kDuration1047} << false << plain << 0 << QString();
    // The word bitrate counts only inside the duration line.
    QTest::newRow("the word outside the duration line")
        << QStringList{kDuration1047, QStringLiteral("Xbitrate 512")} << false << plain << 1047 << QString();
    // The report prints the source's own name, so a name containing bitrate must not be read as
    // the value.
    QTest::newRow("source named bitrate, duration decides")
        << QStringList{QStringLiteral("Input #0, avi, from '/v/bitrate.avi':"), kDuration1047} << false
        << QStringLiteral("bitrate.avi") << 1047 << QString();
    QTest::newRow("source named bitrate, no duration")
        << QStringList{QStringLiteral("/v/bitrate.avi: Invalid data found when processing input")} << false
        << QStringLiteral("bitrate.avi") << 0 << QString();
}

void TestProbe::reportsOfTheFake()
{
    QFETCH(QStringList, report);
    QFETCH(bool, crlf);
    QFETCH(QString, sourceName);
    QFETCH(int, bitrate);
    QFETCH(QString, dialogLastLine);

    // Each report= instruction gives one line of the report the fake converter writes; crlf=1 asks
    // for CR LF line ends.
    QStringList instructions;
    for (const QString& line : report)
        instructions.append(QStringLiteral("report=") + line);
    if (crlf)
        instructions.append(QStringLiteral("crlf=1"));
    const QString source = path(sourceName);
    VideoFixtures::writeInstructions(source, instructions);

    ScriptedDialogs dialogs;
    QCOMPARE(probe(source), qint32(bitrate));
    if (dialogLastLine.isEmpty()) {
        QCOMPARE(dialogs.shown.size(), 0);
    } else {
        // The dialog is matched whole: the failure, where it happened with its number, what to do,
        // then the file and the value read, in the dialogs' own line ends.
        QCOMPARE(dialogs.errors(),
                 QStringList{QStringLiteral("Overflow\r\n")
                             + ErrorTexts::where(QStringLiteral("reading the bitrate of a file"), 132) + QStringLiteral("\r\r")
                             + ErrorTexts::kWhatToDo + QStringLiteral("\r\n\r\nf: ") + source + QStringLiteral("\r\n")
                             + dialogLastLine});
    }
}

void TestProbe::anotherProbesReportIsLeftAlone()
{
    // Another window's probe in the same work folder, with a bitrate in its report: a probe whose
    // converter cannot start must not read it, nor remove it.
    const QString theirs = m_work + QStringLiteral("/probe-theirs.txt");
    QFile other(theirs);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write(kDuration1047.toUtf8() + '\n');
    other.close();
    ScriptedDialogs dialogs;
    // no-converter names nothing that exists, so the converter cannot start and the probe returns
    // 0.
    QCOMPARE(probe(path(QStringLiteral("clean.avi")), path(QStringLiteral("no-converter"))), qint32(0));
    QVERIFY(QFile::exists(theirs));
    // A converter that cannot start is no fault of the video: its probe says why, once.
    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY2(
        dialogs.errors().first().startsWith(QStringLiteral("The converter could not be started: No such file or directory\r\n")
                                            + ErrorTexts::where(QStringLiteral("reading the bitrate of a file"), 106)),
        qPrintable(dialogs.errors().first()));
    // The test removes the other report itself, so later tests that expect an empty work folder
    // still pass.
    QVERIFY(QFile::remove(theirs));
}

void TestProbe::reportsAreRemovedWhenRead()
{
    const QString first = path(QStringLiteral("first.avi"));
    const QString second = path(QStringLiteral("second.avi"));
    VideoFixtures::writeInstructions(first, {QStringLiteral("report=") + durationLine(QStringLiteral("700 kb/s"))});
    VideoFixtures::writeInstructions(second, {QStringLiteral("report=") + durationLine(QStringLiteral("800 kb/s"))});
    // Two probes in turn each read their own report and not the other's.
    QCOMPARE(probe(first), qint32(700));
    QCOMPARE(probe(second), qint32(800));
    // Hidden files are listed too, so a leftover report with a leading-dot name would also fail
    // this.
    QCOMPARE(QDir(m_work).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestProbe::reportThatCannotBeCreatedIsShownOnce()
{
    const QString source = path(QStringLiteral("no-report.avi"));
    VideoFixtures::writeInstructions(source, {QStringLiteral("report=") + kDuration1047});
    // This work folder does not exist, so the report file cannot be created.
    ConversionSetup setup{VideoFixtures::fakeConverter(), m_work + QStringLiteral("/gone")};
    ScriptedDialogs dialogs;
    // Two rounds on one setup: each returns 0 and carries the creation failure in reportFailure,
    // yet only one dialog appears across both.
    for (int round = 0; round < 2; ++round) {
        const BitrateProbe::ProbeOutcome outcome = shown(BitrateProbe::probe(source, setup, m_wait));
        QCOMPARE(outcome.bitrate, qint32(0));
        QVERIFY(outcome.reportFailure.endsWith(QStringLiteral(": No such file or directory")));
    }
    QCOMPARE(dialogs.errors().size(), 1);
    // The number given to ErrorTexts::where separates this place (104) from the start failure
    // (106) and the overflow (132).
    QVERIFY(dialogs.errors().first().contains(ErrorTexts::where(QStringLiteral("reading the bitrate of a file"), 104)));
    QVERIFY(dialogs.errors().first().contains(QStringLiteral("\r\n\r\nf: ") + source + QStringLiteral("\r\nkbps: ")));
}

void TestProbe::realConverterOnSmallFiles_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<QByteArray>("damage"); // "", "empty", "garbage" or "truncated"
    QTest::addColumn<bool>("readable");
    QTest::newRow("mpeg4 with audio") << "mpeg4" << true << QByteArray() << true;
    QTest::newRow("mjpeg") << "mjpeg" << false << QByteArray() << true;
    QTest::newRow("msmpeg4v2") << "msmpeg4v2" << false << QByteArray() << true;
    QTest::newRow("empty file") << "mpeg4" << false << QByteArray("empty") << false;
    QTest::newRow("not a video") << "mpeg4" << false << QByteArray("garbage") << false;
}

void TestProbe::realConverterOnSmallFiles()
{
    QFETCH(QString, codec);
    QFETCH(bool, audio);
    QFETCH(QByteArray, damage);
    QFETCH(bool, readable);

    const QString source =
        path(codec + (audio ? QStringLiteral("-audio") : QString()) + QString::fromLatin1(damage) + QStringLiteral(".avi"));
    QVERIFY(VideoFixtures::makeAvi(source, codec, audio));
    // Truncate empties the file; only the garbage row then writes 4096 bytes of one repeated
    // value.
    if (!damage.isEmpty()) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (damage == "garbage")
            file.write(QByteArray(4096, '\x5a'));
    }
    // A checksum taken before the probe shows that the probe leaves the source untouched.
    const QByteArray before = VideoFixtures::checksum(source);
    ScriptedDialogs dialogs;
    const qint32 bitrate = probe(source, QStringLiteral("/usr/bin/ffmpeg"));
    // Even unreadable files raise no dialog.
    QCOMPARE(dialogs.shown.size(), 0);
    if (readable) {
        QVERIFY(bitrate > 0);
        QCOMPARE(int(bitrate), reportedKilobits(source));
    } else {
        QCOMPARE(bitrate, qint32(0));
    }
    QCOMPARE(VideoFixtures::checksum(source), before);
}

void TestProbe::theFilesOwnWordsSetNoBitrate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("tags"); // the converter's options that write them
    QTest::addColumn<bool>("readable");    // false: the converter's own line cannot be told
    const QString words = QStringLiteral("bitrate: 3 kb/s");
    // The titles hold text shaped like the report's bitrate wording; a probe that matched the
    // phrase anywhere would return 3.
    QTest::newRow("a video stream's title") << "video-title.avi"
                                            << QStringList{QStringLiteral("-metadata:s:v:0"), QStringLiteral("title=") + words}
                                            << true;
    QTest::newRow("a sound stream's title") << "sound-title.avi"
                                            << QStringList{QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=") + words}
                                            << true;
    // Line ends inside a tag's name let the converter print a line just like its own duration
    // line, so the probe must return nothing rather than a value that might be the tag's.
    QTest::newRow("a tag's name with line ends that reads like the duration line")
        << "tag-name.nut"
        << QStringList{QStringLiteral("-metadata"),
                       QStringLiteral("x\n  Duration: 00:00:09.00, start: 0.000000, bitrate: 3 kb/s\n=v")}
        << false;
}

void TestProbe::theFilesOwnWordsSetNoBitrate()
{
    QFETCH(QString, name);
    QFETCH(QStringList, tags);
    QFETCH(bool, readable);
    // The plain file is copied stream for stream with the tags added, so the media stay the same
    // and only the words differ.
    const QString plain = path(QStringLiteral("plain-") + name + QStringLiteral(".avi"));
    const QString source = path(name);
    QVERIFY(VideoFixtures::makeAvi(plain, QStringLiteral("mpeg4"), true));
    QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                               QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                           QStringLiteral("-i"), plain, QStringLiteral("-map"), QStringLiteral("0"),
                                           QStringLiteral("-c"), QStringLiteral("copy")}
                                   + tags + QStringList{source}),
             0);
    ConversionSetup setup{QStringLiteral("/usr/bin/ffmpeg"), m_work};
    const BitrateProbe::ProbeOutcome outcome = BitrateProbe::probe(source, setup, m_wait);
    const qint32 bitrate = outcome.bitrate;
    // No failures in either case: text the probe cannot tell apart gives 0 quietly.
    QCOMPARE(outcome.failures.size(), 0);
    if (readable) {
        QVERIFY(bitrate > 100);
        QCOMPARE(int(bitrate), reportedKilobits(source));
        // The duration comes with the bitrate, in microseconds: about one second, within 0.1 s.
        QVERIFY(outcome.durationUs && qAbs(*outcome.durationUs - 1'000'000) < 100'000);
    } else {
        QCOMPARE(bitrate, qint32(0));
        QCOMPARE(outcome.durationUs, std::nullopt);
    }
}

void TestProbe::specialFilesAreNotHandedOver()
{
    // The real converter would block on a FIFO without a writer; the probe must come back at once.
    const QString fifo = path(QStringLiteral("stream.avi"));
    // mkfifo makes a named pipe with no writer; the probe must return 0 with no dialog instead of
    // waiting on it.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    ScriptedDialogs dialogs;
    QCOMPARE(probe(fifo, QStringLiteral("/usr/bin/ffmpeg")), qint32(0));
    // A folder is not handed over either and also gives 0.
    QCOMPARE(probe(m_data.path(), QStringLiteral("/usr/bin/ffmpeg")), qint32(0));
    QCOMPARE(dialogs.shown.size(), 0);
}

void TestProbe::awkwardNamesReachTheConverterIntact_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("spaces") << "my holiday clip.avi";
    QTest::newRow("quotes") << "say \"hi\" it's.avi";
    QTest::newRow("command substitution") << "$(touch pwned).avi";
    QTest::newRow("backticks") << "`touch pwned`.avi";
    QTest::newRow("semicolon") << "a; touch pwned.avi";
    QTest::newRow("percent") << "100% fun %d.avi";
    // A leading dash must reach the converter as a file name, not as an option.
    QTest::newRow("leading dash") << "-y.avi";
    QTest::newRow("non-ASCII") << "Überraschung 東京.avi";
}

void TestProbe::awkwardNamesReachTheConverterIntact()
{
    QFETCH(QString, name);
    const QString source = path(name);
    // Removing first lets QFile::copy succeed when the name is left from an earlier run.
    QFile::remove(source);
    QVERIFY(QFile::copy(path(QStringLiteral("clean.avi")), source));
    ScriptedDialogs dialogs;
    // Each copy has clean.avi's content, so the awkward name must give the same figure.
    QCOMPARE(int(probe(source, QStringLiteral("/usr/bin/ffmpeg"))), reportedKilobits(path(QStringLiteral("clean.avi"))));
    // The rows with shell syntax name a file pwned; none may appear, either in the data folder or
    // in the current folder.
    QVERIFY(!QFile::exists(path(QStringLiteral("pwned"))));
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
}

namespace {

// Waits as converting without a window does, and asks for the run's stop just as the probe ends,
// as Ctrl+C can from another thread.
class StopAsTheProbeEnds final : public ConverterWait {
public:
    explicit StopAsTheProbeEnds(ConversionSetup& setup) : m_setup(setup) {}
    // The probe runs to its end before the stop is asked for, so the stop lands after the probe's
    // result and before any encode could start.
    int probe(const ConverterProcess::Command& command) override
    {
        const int code = ConverterProcess::runToEnd(command);
        m_setup.requestStop();
        return code;
    }
    int encode(const ConverterProcess::Command& command) override { return ConverterProcess::runToEnd(command); }

private:
    // Held by reference, so the setup must outlive this wait, as it does in the test.
    ConversionSetup& m_setup;
};

} // namespace

void TestProbe::stopStartsNoFurtherConverter_data()
{
    QTest::addColumn<bool>("beforeTheSource"); // else just as its probe ends
    // The number of converter starts the fake logs, one line each.
    QTest::addColumn<int>("converters");
    QTest::newRow("before the source: no probe") << true << 0;
    QTest::newRow("between probe and encode: no encode") << false << 1;
}

void TestProbe::stopStartsNoFurtherConverter()
{
    QFETCH(bool, beforeTheSource);
    QFETCH(int, converters);
    const QString source = path(QStringLiteral("stopped.avi"));
    // encode-write=1 asks the fake to write output if it encodes, so an empty out folder
    // afterwards shows no encode ran.
    VideoFixtures::writeInstructions(
        source, {QStringLiteral("report=") + durationLine(QStringLiteral("800 kb/s")), QStringLiteral("encode-write=1")});
    const QString calls = m_temp.filePath(QStringLiteral("stop-calls.log"));
    // FAKE_FFMPEG_LOG names the file where the fake logs each start. It is unset right after
    // convert, before any check, so a failing check cannot leave it set for later tests.
    qputenv("FAKE_FFMPEG_LOG", QFile::encodeName(calls));
    QTemporaryDir out;
    ConversionSetup setup{VideoFixtures::fakeConverter(), m_work};
    StopAsTheProbeEnds wait(setup);
    QStringList said;
    // Failures go to this lambda instead of a dialog; a stop is not a failure, so none is
    // expected.
    SourceConverter converter(setup, wait, [&](const StepFailure& failure) { said << failure.failure.description(); });
    // A stop before convert must start no converter at all; otherwise StopAsTheProbeEnds stops
    // just after the probe.
    if (beforeTheSource)
        setup.requestStop();
    const SourceResult result = converter.convert(source, out.filePath(QStringLiteral("stopped.mp4")), [] { return 100; });
    qunsetenv("FAKE_FFMPEG_LOG");

    QCOMPARE(statusWord(result.status), "stopped");
    QCOMPARE(result.reason, QStringLiteral("The run was stopped before it was converted."));
    QCOMPARE(result.output, QString());
    QCOMPARE(said, QStringList());
    QFile log(calls);
    // A missing log means no converter started, and counts as 0.
    QCOMPARE(log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0, converters);
    // The log lives in the shared m_temp, so it is removed here.
    QVERIFY(!log.exists() || log.remove());
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // After a stop, neither an output nor a report may remain in the out or work folders.
    QCOMPARE(QDir(m_work).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestProbe)
#include "test_probe.moc"
