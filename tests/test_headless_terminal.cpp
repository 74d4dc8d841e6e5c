#include "HeadlessRun.h"
#include "VideoFixtures.h"
#include "convert/Mp4Check.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

// `clipwend --convert` as a user at a terminal follows it: a converter that is missing or broken
// said once, the status line on a terminal only, Ctrl+C and a reader that goes away keeping what
// is finished and removing what is not (the fake converter holds an encode open).
class TestHeadlessTerminal : public QObject, private HeadlessRun {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepare(); }
    void missingConverterIsSaidOnce();
    void brokenConverterBlamesNoVideo_data();
    void brokenConverterBlamesNoVideo();
    void interruptKeepsFinishedAndRemovesUnfinished_data();
    void interruptKeepsFinishedAndRemovesUnfinished();
    void statusLineOnATerminalOnly();
    void readerThatGoesAwayStopsTheRun();
    void statusLineWithSeveralJobs();

private:
    // Sources for the fake converter: one that converts at once, one whose encode (or, with
    // slowProbe, whose probe) never ends by itself; an encode has begun to write its output.
    static void makeQuickAndSlow(const QString& quick, const QString& slow, bool slowProbe = false);
};

void TestHeadlessTerminal::makeQuickAndSlow(const QString& quick, const QString& slow, bool slowProbe)
{
    const QString report = QStringLiteral("report=  Duration: 00:00:02.00, start: 0.000000, bitrate: 600 kb/s");
    VideoFixtures::writeInstructions(quick, {report, QStringLiteral("encode-write=1")});
    const QString never = QFileInfo(slow).path() + QStringLiteral("/never");
    VideoFixtures::writeInstructions(slow,
                                     {report, QStringLiteral("encode-write=partial"),
                                      (slowProbe ? QStringLiteral("wait-for=") : QStringLiteral("encode-wait-for=")) + never});
}

void TestHeadlessTerminal::missingConverterIsSaidOnce()
{
    // What the window shows in its error dialog is one line on standard error, however many jobs
    // meet it.
    QTemporaryDir out;
    const QString missing = m_temp.filePath(QStringLiteral("no-such-ffmpeg"));
    const QStringList sources = copiesOfClip(3);
    const Result result = convert(
        QStringList{QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--output-folder"), out.path()} + sources,
        missing);
    QCOMPARE(result.status, 1);
    QCOMPARE(result.lines, failedLines(sources, QStringLiteral("No converter was found.")));
    const QStringList errors = result.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors[0],
             QStringLiteral("clipwend: The converter program \"") + missing
                 + QStringLiteral("\" (named by CLIPWEND_FFMPEG) was not found. Please install the Debian package \"ffmpeg\" "
                                  "(sudo apt-get install ffmpeg)."));
    QVERIFY(errors[1].startsWith(QStringLiteral("clipwend: 0 converted, 0 unreadable, 3 failed in ")));
}

void TestHeadlessTerminal::brokenConverterBlamesNoVideo_data()
{
    QTest::addColumn<QByteArray>("script"); // the converter's shell script; a first line "#!" replaces the shell
    QTest::addColumn<QString>("reason");
    QTest::newRow("cannot be started") << QByteArray("#!/no/such/shell")
                                       << "The converter could not be started: No such file or directory";
    QTest::newRow("missing library")
        << QByteArray("echo 'ffmpeg: error while loading shared libraries: libavdevice.so.59: cannot open shared object "
                      "file: No such file or directory' >&2; exit 127")
        << "ffmpeg: error while loading shared libraries: libavdevice.so.59: cannot open shared object file: No such file "
           "or directory";
    QTest::newRow("killed") << QByteArray("kill -9 $$") << "The converter was stopped by signal 9 (Killed).";
}

void TestHeadlessTerminal::brokenConverterBlamesNoVideo()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    QTemporaryDir out;
    const QString converter = out.filePath(QStringLiteral("broken-ffmpeg"));
    QFile file(converter);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((script.startsWith("#!") ? QByteArray() : QByteArray("#!/bin/sh\n")) + script + '\n');
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
    const QStringList sources = copiesOfClip(2);
    const Result result = convert(
        QStringList{QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--output-folder"), out.path()} + sources,
        converter);
    QCOMPARE(result.status, 1);
    QCOMPARE(result.lines, failedLines(sources, reason));
    // Said once, with what the system said, however many sources meet it.
    QCOMPARE(result.errors.count(reason), 1);
}

void TestHeadlessTerminal::interruptKeepsFinishedAndRemovesUnfinished_data()
{
    QTest::addColumn<bool>("inProbe"); // else in the encode
    QTest::newRow("in the encode") << false;
    QTest::newRow("in the probe") << true;
}

void TestHeadlessTerminal::interruptKeepsFinishedAndRemovesUnfinished()
{
    QFETCH(bool, inProbe);
    QTemporaryDir folder;
    QTemporaryDir out;
    const QString quick = folder.filePath(QStringLiteral("quick.avi"));
    const QString slow = folder.filePath(QStringLiteral("slow.avi"));
    const QString later = folder.filePath(QStringLiteral("later.avi"));
    makeQuickAndSlow(quick, slow, inProbe);
    QVERIFY(QFile::copy(quick, later));
    const QString calls = folder.filePath(QStringLiteral("calls.log"));

    QProcess program;
    commandLine(VideoFixtures::fakeConverter()).set(QStringLiteral("FAKE_FFMPEG_LOG"), calls).prepare(program);
    program.start(CommandLineRun::binary(),
                  {QStringLiteral("--convert"), QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--output-folder"),
                   out.path(), quick, slow, later});
    QVERIFY(program.waitForStarted());
    // Interrupted while the slow source's probe runs (the third converter, after the quick
    // source's probe and encode), or while its encode runs (the fourth). The converter records
    // itself as it starts: the temporary output is made before that, and a stop in between starts
    // no encode at all.
    const auto converterCalls = [&] {
        QFile log(calls);
        return log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') : 0;
    };
    QTRY_COMPARE_WITH_TIMEOUT(converterCalls(), inProbe ? 3 : 4, 60000);
    ::kill(pid_t(program.processId()), SIGINT);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 130);
    // The source cut short and the one never started are stopped; no converter is blamed.
    const QString stopped = QStringLiteral("\t-\tThe run was stopped before it was converted.");
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines,
             (QStringList{QStringLiteral("converted\t") + quick + QLatin1Char('\t') + out.filePath(QStringLiteral("quick.mp4"))
                              + QStringLiteral("\t600"),
                          QStringLiteral("stopped\t") + slow + stopped, QStringLiteral("stopped\t") + later + stopped}));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(errors.startsWith(QStringLiteral("clipwend: 1 converted, 0 unreadable, 0 failed, 2 stopped in ")),
             qPrintable(errors));
    QVERIFY(errors.contains(QStringLiteral("(interrupted)")));
    QVERIFY2(!errors.contains(QStringLiteral("stopped by signal")), qPrintable(errors));
    QCOMPARE(converterCalls(), inProbe ? 3 : 4);
    QCOMPARE(strayFiles(out.path()), QStringList());
    QVERIFY(Mp4Check::isCompleteMp4(out.filePath(QStringLiteral("quick.mp4"))));
}

void TestHeadlessTerminal::statusLineOnATerminalOnly()
{
    // script(1) gives the program a terminal for its standard streams, as a user's shell would.
    QTemporaryDir out;
    QProcess terminal;
    commandLine().prepare(terminal);
    const QString command =
        QStringLiteral("'%1' --convert --output-folder '%2' '%3'").arg(CommandLineRun::binary(), out.path(), m_clip);
    terminal.start(QStringLiteral("script"), {QStringLiteral("-qefc"), command, QStringLiteral("/dev/null")});
    QVERIFY(terminal.waitForFinished(120000));
    QCOMPARE(terminal.exitCode(), 0);
    const QByteArray seen = terminal.readAllStandardOutput();
    QVERIFY2(seen.contains("\r\x1b[K0/1 done | "), seen.constData());
    QVERIFY(seen.contains("clipwend: 1 converted, 0 unreadable, 0 failed in "));
    // That --quiet, or standard error that is no terminal, draws none is test_runreport's, in process.
}

void TestHeadlessTerminal::readerThatGoesAwayStopsTheRun()
{
    // `clipwend --convert ... | head -1`: once nobody reads the report, converting stops as after
    // Ctrl+C, and nothing unfinished is left. The reader is gone before the first line.
    QTemporaryDir folder;
    QTemporaryDir out;
    const QString quick = folder.filePath(QStringLiteral("quick.avi"));
    const QString slow = folder.filePath(QStringLiteral("slow.avi"));
    makeQuickAndSlow(quick, slow);
    QProcess shell;
    commandLine(VideoFixtures::fakeConverter()).prepare(shell);
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("{ sleep 0.5; exec \"$0\" --convert --jobs 2 --output-folder \"$1\" \"$2\" \"$3\"; } | true; "
                                "echo \"${PIPESTATUS[0]}\""),
                 CommandLineRun::binary(), out.path(), slow, quick});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("141"));
    QCOMPARE(strayFiles(out.path()), QStringList());
}

void TestHeadlessTerminal::statusLineWithSeveralJobs()
{
    // Three jobs draw the line while each of them starts, probes, encodes and finishes.
    QTemporaryDir sources;
    QTemporaryDir out;
    QStringList names;
    for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
        names << sources.filePath(QString::fromLatin1(name));
        QVERIFY(QFile::copy(m_clip, names.last()));
    }
    QProcess terminal;
    commandLine().prepare(terminal);
    const QString command = QStringLiteral("'%1' --convert --jobs 3 --output-folder '%2' '%3' '%4' '%5'")
                                .arg(CommandLineRun::binary(), out.path(), names[0], names[1], names[2]);
    terminal.start(QStringLiteral("script"), {QStringLiteral("-qefc"), command, QStringLiteral("/dev/null")});
    QVERIFY(terminal.waitForFinished(120000));
    QCOMPARE(terminal.exitCode(), 0);
    const QByteArray seen = terminal.readAllStandardOutput();
    QVERIFY2(seen.contains("\r\x1b[K0/3 done | "), seen.constData());
    QVERIFY(seen.contains("clipwend: 3 converted, 0 unreadable, 0 failed in "));
    QCOMPARE(strayFiles(out.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestHeadlessTerminal)
#include "test_headless_terminal.moc"
