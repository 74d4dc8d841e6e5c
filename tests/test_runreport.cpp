/*
 * Checks the text a convert run prints, first through pure helpers and then through TerminalOutput
 * writing to real file descriptors. Data-driven rows give fixed inputs to ConvertReport,
 * ConverterProgress, ConverterTimes, StatusLine and TerminalOutput::shownOnATerminal, and compare
 * exact bytes or strings. The stream tests build a pipe or a raw pseudo-terminal for each stream
 * and hand the write ends to a TerminalOutput. They read back only after that output object has
 * gone out of scope. The last test closes a pipe's reader while SIGPIPE is ignored, then counts
 * how often the closed-report callback runs.
 */
#include "cli/ConvertReport.h"
#include "cli/StatusLine.h"
#include "cli/TerminalOutput.h"
#include "common/Paths.h"
#include "convert/ConverterProgress.h"
#include "convert/ConverterReport.h"

#include "common/UniqueFd.h"

#include <QFile>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// Registers both structs with Qt's meta-type system so that QTest::addColumn and QFETCH can carry
// them as row data.
Q_DECLARE_METATYPE(StatusLine::Snapshot)
Q_DECLARE_METATYPE(ConvertReport::Totals)

using Outcome = SourceResult::Status;

// What `clipwend --convert` tells while and after it runs: a report line for each source, the
// converter's progress and the source's duration behind the status line, the status line at any
// width, the summary, control characters made harmless on a terminal, and the streams they go
// to, a terminal or a pipe, written in this process.
class TestRunReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
    void controlCharactersOnATerminal_data();
    void controlCharactersOnATerminal();
    void streams_data();
    void streams();
    void closedReportIsSaidOnce();
};

// Each expected line has four tab-separated fields ending in one newline: the outcome word, the
// source, the output or '-' when it is empty, and the detail. Tab, CR, LF and backslash become
// backslash escapes, so a field never splits. Every other byte passes through unchanged.
void TestRunReport::reportLine_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("converted") << int(Outcome::Converted) << QByteArray("/v/a.avi") << QByteArray("/o/a.mp4") << "785"
                               << QByteArray("converted\t/v/a.avi\t/o/a.mp4\t785\n");
    // An empty output QByteArray is printed as '-'.
    QTest::newRow("unreadable has no output")
        << int(Outcome::Unreadable) << QByteArray("/v/b.avi") << QByteArray() << "the bitrate could not be read"
        << QByteArray("unreadable\t/v/b.avi\t-\tthe bitrate could not be read\n");
    QTest::newRow("failed") << int(Outcome::Failed) << QByteArray("/v/c.avi") << QByteArray("/o/c.mp4")
                            << QString::fromUtf8("ffmpeg ended with status 1: No space left on device")
                            << QByteArray("failed\t/v/c.avi\t/o/c.mp4\tffmpeg ended with status 1: No space left on device\n");
    // A backslash is doubled, so a literal backslash followed by 't' in a name can't be mistaken
    // for an escaped tab.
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

void TestRunReport::reportLine()
{
    QFETCH(int, outcome);
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, output);
    QFETCH(QString, detail);
    QTEST(ConvertReport::reportLine(Outcome(outcome), source, output, detail), "line");
    // The text form gives the same bytes wherever a name survives the way into a QString.
    const QString sourceText = QFile::decodeName(source);
    // The QString overload runs only when decoding the source name and converting it back gives
    // the original bytes. Names that don't survive that trip would give different bytes, and the
    // expected line would not hold.
    if (Paths::nativePath(sourceText) == source)
        QTEST(ConvertReport::reportLine(Outcome(outcome), sourceText, QFile::decodeName(output), detail), "line");
}

// Progress arrives as key=value lines. microsecondsDone keeps the time from the latest complete
// line that carries a usable value.
void TestRunReport::converterProgress_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<qint64>("done");

    const QByteArray block = "frame=50\nfps=0.0\nout_time_us=2000000\nout_time_ms=2000000\nout_time=00:00:02.000000\n"
                             "speed=4x\nprogress=continue\n";
    QTest::newRow("nothing yet") << QByteArrayList{} << qint64(0);
    QTest::newRow("one block") << QByteArrayList{block} << qint64(2000000);
    // "12" and "34567" join into one line, which counts only once its newline arrives, giving
    // 1234567.
    QTest::newRow("a line split between reads")
        << QByteArrayList{"out_time_us=12", "34567\npro", "gress=end\n"} << qint64(1234567);
    // The trailing "out_time_us=6" has no newline yet, so 5000000 stays.
    QTest::newRow("an unfinished line waits") << QByteArrayList{"out_time_us=5000000\nout_time_us=6"} << qint64(5000000);
    QTest::newRow("CR LF line ends") << QByteArrayList{"out_time_us=700\r\nprogress=end\r\n"} << qint64(700);
    QTest::newRow("only out_time_ms, in microseconds") << QByteArrayList{"out_time_ms=3500000\n"} << qint64(3500000);
    // 1 h 2 min 3.5 s is 3723.5 s, which is 3723500000 µs.
    QTest::newRow("only out_time") << QByteArrayList{"out_time=01:02:03.5\n"} << qint64(3723500000);
    // N/A and negative values are skipped, so the earlier 800 remains.
    QTest::newRow("N/A and negative times before the first frame")
        << QByteArrayList{"out_time_us=800\nout_time_us=N/A\nout_time=-577014:32:22.775808\nout_time_ms=-9223372036854775807\n"}
        << qint64(800);
    QTest::newRow("the latest block counts")
        << QByteArrayList{block, "out_time_us=2500000\nprogress=continue\n"} << qint64(2500000);
    // A 5000-byte line with no end is thrown away, and the line after its newline still parses.
    QTest::newRow("a runaway line is dropped") << QByteArrayList{QByteArray(5000, 'x'), "\nout_time_us=42\n"} << qint64(42);
}

void TestRunReport::converterProgress()
{
    QFETCH(QByteArrayList, pieces);
    ConverterProgress progress;
    // Each piece stands for one read, fed in order.
    for (const QByteArray& piece : pieces)
        progress.feed(piece);
    QTEST(progress.microsecondsDone(), "done");
}

// DurationRule picks the duration from the probe's "  Duration:" line. percentDone relates the
// time done to that duration and gives nothing when the duration is unknown.
void TestRunReport::duration_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<qint64>("duration"); // -1: unknown
    QTest::addColumn<qint64>("done");
    QTest::addColumn<int>("percent"); // -1: unknown

    const QByteArray head = "Input #0, avi, from 'a.avi':\n  Metadata:\n    software        : Lavf59\n";
    // 1:23.40 is 83.4 s; 41.7 s done is half, so 50.
    QTest::newRow("the probe's line") << head + "  Duration: 00:01:23.40, start: 0.000000, bitrate: 1047 kb/s\n"
                                      << qint64(83400000) << qint64(41700000) << 50;
    // A lone CR also ends a line. 12 h is 43200 s, and a third of it gives 33.
    QTest::newRow("CR line ends, hours") << QByteArray("x\r  Duration: 12:00:00.00, start: 0.0, bitrate: 5 kb/s\r")
                                         << qint64(43200000000) << qint64(43200000000 / 3) << 33;
    QTest::newRow("N/A") << head + "  Duration: N/A, start: 0.000000, bitrate: N/A\n" << qint64(-1) << qint64(5) << -1;
    QTest::newRow("no such line") << QByteArray("a.avi: Invalid data found when processing input\n") << qint64(-1) << qint64(5)
                                  << -1;
    // A zero length counts as unknown, so no percent is ever computed against zero.
    QTest::newRow("zero length") << QByteArray("  Duration: 00:00:00.00, start: 0.0, bitrate: N/A\n") << qint64(-1) << qint64(0)
                                 << -1;
    // The indented metadata tag of 9 s is ignored. The 3 s done against 2 s gives 100, not 150, so
    // the percent stops at 100.
    QTest::newRow("a tag named DURATION is not the line")
        << QByteArray("    DURATION        : 00:00:09.000000000\n  Duration: 00:00:02.00, start: 0\n") << qint64(2000000)
        << qint64(3000000) << 100;
}

void TestRunReport::duration()
{
    QFETCH(QByteArray, report);
    QFETCH(qint64, duration);
    QFETCH(qint64, done);
    QFETCH(int, percent);
    ConverterTimes::DurationRule rule;
    // forEachLineOf splits the report into lines and hands each one to the rule in order.
    ConverterReport::forEachLineOf(report, [&](QByteArrayView line) { rule.take(line); });
    const std::optional<qint64> parsed = rule.duration;
    QCOMPARE(parsed.value_or(-1), duration);
    QCOMPARE(ConverterTimes::percentDone(done, parsed).value_or(-1), percent);
}

// The line is "done | running | times". As the width shrinks, names are shortened first, then
// running names give way to "+N more", then the running part goes, then the times, and last the
// count is cut.
void TestRunReport::statusLine_data()
{
    QTest::addColumn<StatusLine::Snapshot>("snapshot");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");

    StatusLine::Snapshot start;
    start.total = 20;
    // No source time is done yet, so there is no rate and the time left shows as "--:--".
    QTest::newRow("at the start: no estimate") << start << 80 << "0/20 done | 0:00 elapsed, --:-- left";

    StatusLine::Snapshot busy;
    busy.finished = 3;
    busy.total = 20;
    busy.elapsedMs = 42'500;
    busy.running = {{QStringLiteral("/v/clip1.avi"), 45}, {QStringLiteral("/v/clip2.avi"), std::nullopt}};
    // 10 s of source done in 42.5 s; 180 s known over the 18 sources not finished without a length: 170 s left.
    busy.sourceTimeDone = 10'000'000;
    busy.sourceTimeKnown = 180'000'000;
    busy.sourcesKnown = 18;
    busy.sourcesUnknown = 0;
    // 170 s of source at 42.5 s per 10 s takes 722.5 s, shown as 12:03. The full line is 67
    // characters.
    QTest::newRow("running, with an estimate")
        << busy << 80 << "3/20 done | clip1.avi 45%, clip2.avi --% | 0:42 elapsed, 12:03 left";
    // At 61 the second name no longer fits and is counted instead.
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
    // A long name is cut with "..." and keeps its extension. The newline in the other name shows
    // as '?'.
    QTest::newRow("long names shortened, control characters shown as ?")
        << longNames << 100 << "3/20 done | a rather long hol....avi 7%, line?break.avi 99% | 0:42 elapsed, 12:03 left";
    // At 72, both names shrink before any of them is replaced by a count.
    QTest::newRow("shorter names before counting")
        << longNames << 72 << "3/20 done | a rat....avi 7%, line?....avi 99% | 0:42 elapsed, 12:03 left";

    StatusLine::Snapshot unknown = busy;
    unknown.sourcesUnknown = 1;
    // One source of unknown length still to come makes the time left unknown, even though the rate
    // is known.
    QTest::newRow("a file of unknown length to come: no estimate")
        << unknown << 80 << "3/20 done | clip1.avi 45%, clip2.avi --% | 0:42 elapsed, --:-- left";

    StatusLine::Snapshot hours = busy;
    hours.elapsedMs = 3'725'000;
    hours.running.clear();
    hours.sourceTimeKnown = 30'000'000;
    hours.sourcesKnown = 3;
    // 20 s of source remain, at 372.5 s per 10 s: 7450 s, shown as 2:04:10. 3725 s elapsed shows
    // as 1:02:05.
    QTest::newRow("hours, nothing running") << hours << 80 << "3/20 done | 1:02:05 elapsed, 2:04:10 left";

    StatusLine::Snapshot finished = hours;
    finished.finished = 20;
    finished.sourceTimeDone = finished.sourceTimeKnown;
    QTest::newRow("all done: nothing left") << finished << 80 << "20/20 done | 1:02:05 elapsed, 0:00 left";
}

void TestRunReport::statusLine()
{
    QFETCH(StatusLine::Snapshot, snapshot);
    QFETCH(int, width);
    const QString line = StatusLine::text(snapshot, width);
    QTEST(line, "line");
    // Every row also checks that the result never exceeds the width it was given.
    QVERIFY(line.size() <= width);
}

// Converted, unreadable and failed counts appear even at zero. In these rows partial, skipped and
// stopped appear only when nonzero. A dry run shows planned in place of converted. Elapsed time
// prints as m:ss, or h:mm:ss from an hour up: 192400 ms gives 3:12.
void TestRunReport::summaryLine_data()
{
    QTest::addColumn<ConvertReport::Totals>("totals");
    QTest::addColumn<QString>("line");
    QTest::newRow("a run") << ConvertReport::Totals{.tally = {.converted = 17, .unreadable = 2, .failed = 1},
                                                    .elapsedMs = 192'400}
                           << "clipwend: 17 converted, 2 unreadable, 1 failed in 3:12";
    QTest::newRow("interrupted") << ConvertReport::Totals{.tally = {.converted = 3, .failed = 1, .stopped = 5},
                                                          .elapsedMs = 12'000,
                                                          .interrupted = true}
                                 << "clipwend: 3 converted, 0 unreadable, 1 failed, 5 stopped in 0:12 (interrupted)";
    QTest::newRow("over an hour") << ConvertReport::Totals{.tally = {.converted = 1}, .elapsedMs = 3'601'000}
                                  << "clipwend: 1 converted, 0 unreadable, 0 failed in 1:00:01";
    QTest::newRow("skipped ones counted") << ConvertReport::Totals{.tally = {.converted = 2, .partial = 1, .skipped = 5},
                                                                   .elapsedMs = 1'000}
                                          << "clipwend: 2 converted, 1 partial, 5 skipped, 0 unreadable, 0 failed in 0:01";
    QTest::newRow("a dry run") << ConvertReport::Totals{.tally = {.unreadable = 1, .skipped = 1, .planned = 3},
                                                        .elapsedMs = 2'000,
                                                        .dryRun = true}
                               << "clipwend: 3 planned, 1 skipped, 1 unreadable, 0 failed in 0:02";
}

void TestRunReport::summaryLine()
{
    QFETCH(ConvertReport::Totals, totals);
    QTEST(ConvertReport::summaryLine(totals), "line");
}

// Control bytes, DEL and the UTF-8 encodings of C1 controls are written as \xNN for each byte. Tab
// and other UTF-8 text stay, and only the final newline is kept as is.
void TestRunReport::controlCharactersOnATerminal_data()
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

void TestRunReport::controlCharactersOnATerminal()
{
    QFETCH(QByteArray, line);
    QTEST(TerminalOutput::shownOnATerminal(line), "shown");
}

namespace {

// A stream the output writes to and the test reads back: a pipe, or a terminal that passes bytes
// as they are (raw, so a line end stays one byte).
class Stream {
public:
    // On a terminal, the first fd openpty fills is read by the test, and the second is written by
    // the output under test. Raw mode keeps the terminal from echoing or turning "\n" into "\r\n".
    explicit Stream(bool terminal)
    {
        int readEnd = -1;
        int writeEnd = -1;
        if (terminal) {
            termios raw{};
            ::cfmakeraw(&raw);
            // m_ok records failure, and the test checks it before using the fds.
            m_ok = ::openpty(&readEnd, &writeEnd, nullptr, &raw, nullptr) == 0;
        } else {
            int ends[2];
            m_ok = ::pipe2(ends, O_CLOEXEC) == 0;
            readEnd = ends[0];
            writeEnd = ends[1];
        }
        m_read.reset(readEnd);
        m_write.reset(writeEnd);
    }
    bool ok() const { return m_ok; }
    // This is the end the output under test writes to.
    int fd() const { return m_write.get(); }
    // What was written, once the writer is done.
    QByteArray written()
    {
        // Closing the write end lets the reader reach the end of data: a pipe returns zero, a
        // terminal returns an error. Non-blocking reads keep the loop from waiting if neither
        // comes.
        m_write.reset();
        QByteArray bytes;
        char buffer[4096];
        ssize_t got = 0;
        ::fcntl(m_read.get(), F_SETFL, O_NONBLOCK);
        while ((got = ::read(m_read.get(), buffer, sizeof buffer)) > 0) // a terminal's end says EIO
            bytes.append(buffer, got);
        return bytes;
    }
    // With the read end closed, later writes to a pipe fail.
    void closeReader() { m_read.reset(); }

private:
    UniqueFd m_read;
    UniqueFd m_write;
    bool m_ok = false;
};

} // namespace

// Only the messages stream carries the status line. Each status is drawn after "\r\x1b[K", which
// returns to the line start and erases it. A report line or message first clears the status, then
// redraws it. endStatus clears it for good, so "summary" is not followed by a redraw. message adds
// the "clipwend: " prefix and plainMessage does not.
void TestRunReport::streams_data()
{
    QTest::addColumn<bool>("reportOnTerminal");
    QTest::addColumn<bool>("messagesOnTerminal");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QByteArray>("messages");

    const QByteArray line = "converted\t/v/\x1b]0;x\x07.avi\t/o/a.mp4\t785\n";
    const QByteArray clear = "\r\x1b[K";
    QTest::newRow("pipes: no status line, bytes as they are")
        << false << false << false << line << QByteArray("clipwend: a note\nsummary\n");
    // The report is a pipe here, so its control bytes stay raw even though messages go to a
    // terminal.
    QTest::newRow("a terminal: the status line makes way for each line") << false << true << false << line
                                                                         << clear + "1/2 done" + clear + clear + "1/2 done"
            + clear + "clipwend: a note\n" + clear + "1/2 done" + clear + "2/2 done" + clear + "summary\n";
    QTest::newRow("--quiet on a terminal: no status line")
        << false << true << true << line << QByteArray("clipwend: a note\nsummary\n");
    // With the report on a terminal, its escape bytes are shown as \x text.
    QTest::newRow("the report on a terminal: its control characters shown")
        << true << false << false << QByteArray("converted\t/v/\\x1b]0;x\\x07.avi\t/o/a.mp4\t785\n")
        << QByteArray("clipwend: a note\nsummary\n");
}

void TestRunReport::streams()
{
    QFETCH(bool, reportOnTerminal);
    QFETCH(bool, messagesOnTerminal);
    QFETCH(bool, quiet);
    Stream report(reportOnTerminal);
    Stream messages(messagesOnTerminal);
    QVERIFY(report.ok() && messages.ok());
    {
        TerminalOutput output(!quiet, report.fd(), messages.fd());
        // Whether the report stream is a terminal has no bearing on the status line.
        QCOMPARE(output.showsStatus(), messagesOnTerminal && !quiet);
        // A run's course: the status line, a source's line, a message, the line again, the summary.
        output.status(QStringLiteral("1/2 done"));
        output.reportLine("converted\t/v/\x1b]0;x\x07.avi\t/o/a.mp4\t785\n");
        output.message(QStringLiteral("a note"));
        output.status(QStringLiteral("2/2 done"));
        output.endStatus();
        output.plainMessage(QStringLiteral("summary"));
    }
    QTEST(report.written(), "report");
    QTEST(messages.written(), "messages");
}

void TestRunReport::closedReportIsSaidOnce()
{
    // `| head -1`: the reader goes away; the run hears it once, however many lines follow.
    const auto wasPipeHandled = ::signal(SIGPIPE, SIG_IGN);
    Stream report(false);
    Stream messages(false);
    QVERIFY(report.ok() && messages.ok());
    // The reader is closed before any write, so the first report line already fails.
    report.closeReader();
    int closed = 0;
    TerminalOutput output(false, report.fd(), messages.fd());
    output.setOnReportClosed([&] { ++closed; });
    // Two failing writes still call the callback only once.
    output.reportLine("converted\ta\tb\t1\n");
    output.reportLine("converted\tc\td\t1\n");
    ::signal(SIGPIPE, wasPipeHandled);
    QCOMPARE(closed, 1);
}

// Runs the tests without a GUI application. The .moc include supplies the meta-object code for a
// QObject class declared in this .cpp.
QTEST_GUILESS_MAIN(TestRunReport)
#include "test_runreport.moc"
