/*
 * Checks what is read from the converter's report files and how a failed run is explained.
 * bitrateTextOf takes the text after the duration line's "bitrate: ", either from bytes in memory
 * or from a descriptor read in 64 KiB pieces. audioTracksOf and readProbe list each audio stream's
 * kilobits and channels. tailOf returns at most kTailBytes from a report's end. ReportFile creates
 * 0600 files named prefix-owner-suffix without going through links and removes them, and
 * failureReason picks a run's message from its exit, the report tail and the MP4 state.
 */
#include "ConverterReportLines.h"
#include "ResultFiles.h"
#include "SmallTmpfs.h"
#include "common/Paths.h"
#include "common/UniqueFd.h"
#include "convert/ConverterExit.h"
#include "convert/ConverterReport.h"
#include "convert/ReportFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Mp4Check::Mp4State;
using namespace ConverterReportLines;
using namespace ResultFiles;

namespace {

// The existing probe rows, as the converter writes them.
QByteArray lines(const QStringList& texts, const char* end = "\n")
{
    // Each text is UTF-8 encoded and followed by end, so the last line is terminated too. Passing
    // "\r\n" or "\r" as end tests the other line ends.
    QByteArray joined;
    for (const QString& text : texts)
        joined += text.toUtf8() + end;
    return joined;
}

} // namespace

// What the converter tells a conversion, and where: the bitrate text read from its report, huge
// reports read in part, report files of our own that nothing else can take over, and the reason a
// failed run is given.
class TestConverterReport : public QObject, private Folders {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void bitrateTextAsTheProbeReadsIt_data();
    void bitrateTextAsTheProbeReadsIt();
    void audioTracks_data();
    void audioTracks();
    void hugeReports_data();
    void hugeReports();
    void reportFilesAreOwnAndRemoved();
    void reportNeverFollowsALink();
    void fullWorkFolderFailsAtCreation();
    void failureReasons_data();
    void failureReasons();
};

// Qt Test runs this once before the first test slot, and Folders' prepare is called from it.
void TestConverterReport::initTestCase() { prepare(); }

// ---- ConverterReport: the bitrate text -----------------------------------------------------------

void TestConverterReport::bitrateTextAsTheProbeReadsIt_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QString>("expected");

    // In the rows below, the expected text is the whole string the probe reads, not only the
    // number. For example "1047 kb/s" gives "1047 " but "184320 kb/s" gives "184320".
    QTest::newRow("worked example") << lines({QStringLiteral("Input #0, avi, from 'x':"), kDuration1047, kStream})
                                    << QStringLiteral("1047 ");
    QTest::newRow("CR LF line ends") << lines({kDuration1047, kStream}, "\r\n") << QStringLiteral("1047 ");
    QTest::newRow("CR line ends") << lines({kStream, durationLine(QStringLiteral("9 kb/s"))}, "\r") << QStringLiteral("9 ");
    QTest::newRow("not available") << lines({QStringLiteral("  Duration: N/A, start: 0.000000, bitrate: N/A")})
                                   << QStringLiteral("N/A");
    // Five digits still leave a trailing space, while six and ten digits give only the digits, so
    // the length of the text depends on the value.
    QTest::newRow("five digits") << lines({durationLine(QStringLiteral("40000 kb/s"))}) << QStringLiteral("40000 ");
    QTest::newRow("six digits, read whole") << lines({durationLine(QStringLiteral("184320 kb/s"))}) << QStringLiteral("184320");
    QTest::newRow("ten digits, read whole") << lines({durationLine(QStringLiteral("2147483647 kb/s"))})
                                            << QStringLiteral("2147483647");
    QTest::newRow("no duration line") << lines({QStringLiteral("x: Invalid data found when processing input")})
                                      << QStringLiteral("");
    // Only a tag's name can add a second one: which is the converter's own cannot be told.
    QTest::newRow("two duration lines") << lines({durationLine(QStringLiteral("300 kb/s")), kDuration1047}) << QString();
    // A word that merely contains "bitrate" and has no colon after it is not taken.
    QTest::newRow("word without colon") << lines({QStringLiteral("Xbitrate 512")}) << QString();
    // Metadata lines that follow the duration line, such as a stream title, are ignored even when
    // they contain "bitrate: ".
    QTest::newRow("a stream's title after the duration line") << lines(
        {kDuration1047, kStream, QStringLiteral("    Metadata:"), QStringLiteral("      title           : bitrate: 3 kb/s")})
                                                              << QStringLiteral("1047 ");
    QTest::newRow("a title with a line end")
        << lines({kDuration1047, kStream, QStringLiteral("      title           : a"),
                  QStringLiteral("                      :   Duration: 00:00:01.00, start: 0.000000, bitrate: 3 kb/s")})
        << QStringLiteral("1047 ");
    QTest::newRow("source named bitrate, duration decides")
        << lines({QStringLiteral("Input #0, avi, from '/v/bitrate.avi':"), kDuration1047}) << QStringLiteral("1047 ");
    QTest::newRow("source named bitrate, no duration")
        << lines({QStringLiteral("/v/bitrate.avi: Invalid data found when processing input")}) << QString();
    QTest::newRow("empty report") << QByteArray() << QStringLiteral("");
    QTest::newRow("no line end at the end") << kDuration1047.toUtf8() << QStringLiteral("1047 ");
    QTest::newRow("CR CR LF") << "Xbitrate 77\r\r\n" + kDuration1047.toUtf8() + "\r\n" << QStringLiteral("1047 ");
    // The read is counted in characters, not bytes: the two two-byte é characters still count as
    // one character each.
    QTest::newRow("characters, not bytes") << durationLine(QStringLiteral("éé12345678901")).toUtf8() + '\n'
                                           << QStringLiteral("éé12345678");
    // The reader takes the report in 64 KiB pieces: a CR LF across two of them is one line end.
    QByteArray split(64 * 1024 - 1 - kDuration1047.size(), ' ');
    QTest::newRow("CR LF across a read") << split + kDuration1047.toUtf8() + "\r\nXbitrate 66\n" << QStringLiteral("1047 ");
    // The duration line continues with 100 KiB of x and no line end, yet the text is still taken
    // from the line's start.
    QTest::newRow("long line, label in its first part") << durationLine(QStringLiteral("880 kb/s")).toUtf8()
            + QByteArray(100 * 1024, 'x') + '\n' << QStringLiteral("880 xx");
}

void TestConverterReport::bitrateTextAsTheProbeReadsIt()
{
    QFETCH(QByteArray, report);
    QFETCH(QString, expected);
    // Both readers must agree: the one over bytes in memory and the one over a descriptor to the
    // same bytes on disk.
    QCOMPARE(ConverterReport::bitrateTextOf(report), expected);
    const QString file = path(QStringLiteral("report.txt"));
    writeFile(file, report);
    const UniqueFd fd(::open(Paths::nativePath(file).constData(), O_RDONLY | O_CLOEXEC));
    // valueOr({}) turns a read failure into empty text, which only the rows that expect no text
    // would accept.
    QCOMPARE(ConverterReport::bitrateTextOf(fd.get(), file).valueOr({}), expected);
}

void TestConverterReport::audioTracks_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QList<SourceAudio>>("tracks"); // kilobits, channels; 0: not given
    const QString pcm =
        QStringLiteral("  Stream #0:1: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, 2 channels, s16, 1411 kb/s");
    const auto audio = [](const char* rest) { return QStringLiteral("  Stream #0:1: Audio: ") + QString::fromLatin1(rest); };
    // A stream line gives its kb/s figure and its channel count; "2 channels" counts as 2.
    QTest::newRow("uncompressed") << lines({kDuration1047, kStream, pcm}) << QList<SourceAudio>{{1411, 2}};
    QTest::newRow("silent") << lines({kDuration1047, kStream}) << QList<SourceAudio>{};
    // A stream id with [0x2](eng) and a "(default)" flag after the rate still gives 96 kb/s and
    // stereo as 2 channels.
    QTest::newRow("tagged track, flags after the rate")
        << lines({QStringLiteral("  Stream #0:1[0x2](eng): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 96 "
                                 "kb/s (default)")})
        << QList<SourceAudio>{{96, 2}};
    QTest::newRow("mono camera sound") << lines({audio("adpcm_ima_wav ([17][0][0][0] / 0x0011), 11025 Hz, mono, s16p, 44 kb/s")})
                                       << QList<SourceAudio>{{44, 1}};
    // The layout "5.1(side)" counts as 6 channels.
    QTest::newRow("five and one") << lines({audio("ac3 ([0] [0][0] / 0x2000), 48000 Hz, 5.1(side), fltp, 448 kb/s")})
                                  << QList<SourceAudio>{{448, 6}};
    // Without a kb/s figure the kilobits are 0, while the channels are still read.
    QTest::newRow("no rate given") << lines({audio("vorbis, 44100 Hz, stereo, fltp")}) << QList<SourceAudio>{{0, 2}};
    QTest::newRow("layout unknown") << lines({audio("pcm_s16le, 44100 Hz, 0 channels, 0 kb/s")}) << QList<SourceAudio>{{0, 0}};
    QTest::newRow("two tracks, CR LF") << lines(
        {pcm, QStringLiteral("  Stream #0:2: Audio: mp3 (U[0][0][0] / 0x0055), 22050 Hz, mono, fltp, 32 kb/s")}, "\r\n")
                                       << QList<SourceAudio>{{1411, 2}, {32, 1}};
    // An indented title line that copies a stream line is not counted as a track.
    QTest::newRow("a title that looks like a track")
        << lines({QStringLiteral("    title           : Stream #0:1: Audio: x, 8000 Hz, mono, 64 kb/s"), kDuration1047})
        << QList<SourceAudio>{};
}

void TestConverterReport::audioTracks()
{
    QFETCH(QByteArray, report);
    QFETCH(QList<SourceAudio>, tracks);
    QCOMPARE(ConverterReport::audioTracksOf(report), tracks);
    const QString file = path(QStringLiteral("audio-report.txt"));
    writeFile(file, report);
    const UniqueFd fd(::open(Paths::nativePath(file).constData(), O_RDONLY | O_CLOEXEC));
    // readProbe must report the same tracks when it reads from a file.
    const Expected<ConverterReport::ProbeReading> reading = ConverterReport::readProbe(fd.get(), file);
    QVERIFY(reading);
    QCOMPARE(reading->audio, tracks);
}

void TestConverterReport::hugeReports_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("filler"); // repeated to 100 MB
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<QString>("text");

    // A single 100 MB line with no line end must yield no text.
    QTest::newRow("100 MB without a line end") << QByteArray() << QByteArray("x") << QByteArray() << QString();
    // The filler lines contain "kb/s" but no "bitrate: ", so only the first line gives the text.
    QTest::newRow("duration line first, 100 MB after")
        << kDuration1047.toUtf8() + '\n'
        << QByteArray("[error] Error while decoding stream #0:0: 220 kb/s\n") << QByteArray() << QStringLiteral("1047 ");
    // Past the line cap a line is not read on: its "bitrate" is not seen.
    QTest::newRow("label after the line cap") << kDuration1047.toUtf8() + '\n'
                                              << QByteArray("x") << QByteArray(" bitrate: 99 kb/s\n") << QStringLiteral("1047 ");
}

void TestConverterReport::hugeReports()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, filler);
    QFETCH(QByteArray, end);
    QFETCH(QString, text);

    const QString file = path(QStringLiteral("huge.txt"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(head);
        // The filler is repeated to about 1 MiB: a 1-byte filler gives 1048576 copies, and a
        // longer line leaves the block just under 1 MiB because of the integer division.
        const QByteArray block = filler.repeated(1024 * 1024 / filler.size());
        // Whole blocks are written until the file reaches 100 MiB, so the file may overshoot by up
        // to one block.
        while (out.size() < 100 * 1024 * 1024)
            QVERIFY(out.write(block) == block.size());
        // The end is written after the filler, so in the third row the label lies beyond the line
        // cap.
        out.write(end);
    }
    const UniqueFd fd(::open(Paths::nativePath(file).constData(), O_RDONLY | O_CLOEXEC));
    QCOMPARE(ConverterReport::bitrateTextOf(fd.get(), file).valueOr({}), text);
    // The end of the report is read without its start, and a line cut by that start is left out.
    const Expected<QByteArray> readTail = ConverterReport::tailOf(fd.get(), file);
    QVERIFY(readTail);
    const QByteArray tail = *readTail;
    QVERIFY(tail.size() <= ConverterReport::kTailBytes);
    QVERIFY(!tail.contains("Duration"));
    // Removing the file frees the 100 MB before the next row writes its own.
    QFile::remove(file);
}

// ---- ReportFile -----------------------------------------------------------------------------------

void TestConverterReport::reportFilesAreOwnAndRemoved()
{
    QString firstPath, secondPath;
    {
        // Two reports with the same prefix in the same folder must still get distinct paths.
        Expected<ReportFile> madeFirst = ReportFile::create(m_work.path(), QStringLiteral("probe"));
        Expected<ReportFile> madeSecond = ReportFile::create(m_work.path(), QStringLiteral("probe"));
        QVERIFY(madeFirst && madeSecond);
        ReportFile& first = *madeFirst;
        ReportFile& second = *madeSecond;
        firstPath = first.path();
        secondPath = second.path();
        QVERIFY(firstPath != secondPath);
        // The file name carries the process's owner tag between the prefix and the suffix.
        QVERIFY(QFileInfo(firstPath).fileName().startsWith(QStringLiteral("probe-") + ownerTag(::getpid()) + QLatin1Char('-')));
        struct stat info {};
        QCOMPARE(::stat(Paths::nativePath(firstPath).constData(), &info), 0);
        // Mode 0600 leaves the report readable and writable by its owner only.
        QCOMPARE(info.st_mode & 07777, mode_t(0600));

        // What one converter writes is read back from its own report only.
        const QByteArray one = kDuration1047.toUtf8() + '\n';
        const QByteArray two = durationLine(QStringLiteral("422 kb/s")).toUtf8() + "\n[error] it went wrong\n";
        QCOMPARE(::write(first.descriptor(), one.constData(), size_t(one.size())), ssize_t(one.size()));
        QCOMPARE(::write(second.descriptor(), two.constData(), size_t(two.size())), ssize_t(two.size()));
        // Each reading sees only its own file's bytes: 1047 in the first report and 422 in the
        // second.
        QCOMPARE(first.probeReading()->bitrateText, QStringLiteral("1047 "));
        QCOMPARE(second.probeReading()->bitrateText, QStringLiteral("422 "));
        // A report shorter than the tail cap comes back whole, error line included.
        QCOMPARE(second.tail().valueOr({}), two);

        // remove deletes only its own file, and the other report stays in place.
        second.remove();
        QVERIFY(!QFileInfo::exists(secondPath));
        QVERIFY(QFileInfo::exists(firstPath));
    }
    // Once the ReportFile objects go out of scope, the remaining report is gone as well, leaving
    // the work folder empty.
    QVERIFY(!QFileInfo::exists(firstPath));
    QCOMPARE(entriesOf(m_work.path()), QStringList());
}

void TestConverterReport::reportNeverFollowsALink()
{
    const QString target = path(QStringLiteral("precious.txt"));
    writeFile(target, "keep me\n");
    const QString owner = ownerTag(::getpid());
    // The first candidate name is planted as a symbolic link to a file that must not change.
    const QString trap = m_work.filePath(QStringLiteral("encode-%1-taken000.txt").arg(owner));
    QVERIFY(QFile::link(target, trap));
    // The second candidate name is planted as a regular file belonging to someone else.
    const QString occupied = m_work.filePath(QStringLiteral("encode-%1-taken111.txt").arg(owner));
    writeFile(occupied, "another window's report\n");

    // create draws one suffix per attempt. The first two names already exist, so it must reach
    // fresh000.
    QStringList names{QStringLiteral("taken000"), QStringLiteral("taken111"), QStringLiteral("fresh000")};
    {
        const Expected<ReportFile> report =
            ReportFile::create(m_work.path(), QStringLiteral("encode"), [&] { return names.takeFirst(); });
        QVERIFY(report);
        QCOMPARE(report->path(), m_work.filePath(QStringLiteral("encode-%1-fresh000.txt").arg(owner)));
        QCOMPARE(::write(report->descriptor(), "x\n", 2), ssize_t(2));
    }
    // The link's target keeps its content, the link itself remains, and the occupied file is
    // untouched.
    QCOMPARE(readFile(target), QByteArray("keep me\n"));
    QVERIFY(QFileInfo(trap).isSymLink());
    QCOMPARE(readFile(occupied), QByteArray("another window's report\n"));
    // After the scope ends, the new report is removed and only the two planted names are left.
    QCOMPARE(
        entriesOf(m_work.path()),
        (QStringList{QStringLiteral("encode-%1-taken000.txt").arg(owner), QStringLiteral("encode-%1-taken111.txt").arg(owner)}));
    QFile::remove(trap);
    QFile::remove(occupied);
}

void TestConverterReport::fullWorkFolderFailsAtCreation()
{
    QTemporaryDir mountPoint;
    // A 256 KiB tmpfs with mode 0700 is mounted. If error() is not empty, the mount was not made
    // and the test is skipped.
    const SmallTmpfs disk(mountPoint.path(), "size=256k,mode=0700");
    if (!disk.error().isEmpty())
        QSKIP(qPrintable(QStringLiteral("Full work folder not tried: ") + disk.error()));
    // fillUp uses up the space with a file named "filler", the only entry expected at the end.
    disk.fillUp();
    {
        const Expected<ReportFile> report = ReportFile::create(mountPoint.path(), QStringLiteral("probe"));
        QVERIFY2(!report, "a report was created in a full folder");
        const QString description = report.failure().description();
        // The failure reads "<mount point>/probe-...: " followed by the system text for ENOSPC.
        QVERIFY2(description.endsWith(QStringLiteral(": ") + errnoText(ENOSPC)), qPrintable(description));
        QVERIFY(description.startsWith(mountPoint.path() + QStringLiteral("/probe-")));
    }
    // The failed create leaves no partial report behind.
    QCOMPARE(entriesOf(mountPoint.path()), QStringList{QStringLiteral("filler")});
}

// ---- ConverterReport: the failure reason ------------------------------------------------------------

void TestConverterReport::failureReasons_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<Mp4State>("output");
    QTest::addColumn<QString>("reason");

    // Progress lines end in CR rather than LF, so a whole run of them is one line with no line
    // end.
    const QByteArray progress = "frame=   12 fps=0.0 q=-1.0 size=       0kB time=00:00:00.40 bitrate=   0.0kbits/s speed=0.8x\r"
                                "frame=   25 fps= 24 q=31.0 size=      48kB time=00:00:00.92 bitrate= 427.1kbits/s speed=0.9x\r";
    const QByteArray statistics =
        "video:120kB audio:16kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 1.2%\n";
    const int exited = ConverterExit::Exited;

    // Exit 0 with a complete file gives no reason at all, and warnings are ignored.
    QTest::newRow("success") << exited << 0 << QByteArray("[warning] deprecated pixel format used\n") << Mp4State::Complete
                             << QString();
    // The reason is the error line's text with its "[error] " tag removed.
    QTest::newRow("error line") << exited << 1
                                << QByteArray("[warning] something odd\n[error] /v/a.avi: No such file or directory\n")
                                << Mp4State::Empty << QStringLiteral("/v/a.avi: No such file or directory");
    // A fatal line is preferred over an error line that comes before it.
    QTest::newRow("fatal line") << exited << 1 << QByteArray("[error] a consequence\n[fatal] Unknown encoder 'nonsuch'\n")
                                << Mp4State::Empty << QStringLiteral("Unknown encoder 'nonsuch'");
    // In a run of error lines the first one is taken as the cause. Its "[error] " tag is dropped,
    // but the context in front of it is kept.
    QTest::newRow("cause first in a run of errors")
        << exited << 1
        << QByteArray("[mp4 @ 0x55e229a99600] [error] Could not find tag for codec pcm_s16le in stream #1\n"
                      "[error] Could not write header for output file #0 (incorrect codec parameters ?): Invalid argument\n"
                      "[error] Error initializing output stream 0:1 -- \n")
        << Mp4State::Incomplete << QStringLiteral("[mp4 @ 0x55e229a99600] Could not find tag for codec pcm_s16le in stream #1");
    // With no error line in the tail, the reason falls back to the exit code.
    QTest::newRow("progress-only log") << exited << 1 << progress << Mp4State::Incomplete
                                       << QStringLiteral("The converter ended with code 1.");
    // An error line is still found when progress output follows it.
    QTest::newRow("progress after the error") << exited << 1 << "[error] Conversion failed!\n" + progress << Mp4State::Incomplete
                                              << QStringLiteral("Conversion failed!");
    // An untagged line is used when there is no tagged one, and the statistics line is passed
    // over.
    QTest::newRow("plain lines, statistics last") << exited << 1 << "Something went wrong here\n" + progress + "\n" + statistics
                                                  << Mp4State::Incomplete << QStringLiteral("Something went wrong here");
    // For a signal, the reason gives the signal's number and name and ignores the tail, including
    // any error line in it.
    QTest::newRow("killed") << int(ConverterExit::Signalled) << 9 << progress << Mp4State::Incomplete
                            << QStringLiteral("The converter was stopped by signal 9 (Killed).");
    QTest::newRow("killed, error line before")
        << int(ConverterExit::Signalled) << 15 << QByteArray("[error] x\n") << Mp4State::Incomplete
        << QStringLiteral("The converter was stopped by signal 15 (Terminated).");
    // When the converter never started, the code is an errno value and its text ends the reason.
    QTest::newRow("start failure") << int(ConverterExit::NotStarted) << ENOENT << QByteArray() << Mp4State::Empty
                                   << QStringLiteral("The converter could not be started: ") + errnoText(ENOENT);
    QTest::newRow("exit code only") << exited << 137 << QByteArray() << Mp4State::Empty
                                    << QStringLiteral("The converter ended with code 137.");
    // A non-zero exit is reported even when the MP4 file is complete.
    QTest::newRow("non-zero exit, complete file")
        << exited << 3 << QByteArray() << Mp4State::Complete << QStringLiteral("The converter ended with code 3.");
    // Exit 0 with an incomplete file gives a fixed lead-in followed by the first error line.
    QTest::newRow("incomplete output, disk full")
        << exited << 0
        << "[error] Error writing trailer of /o/.c.mp4.x.clipwend-part: No space left on device\n"
           "[error] Error closing file /o/.c.mp4.x.clipwend-part: No space left on device\n"
            + statistics
        << Mp4State::Incomplete
        << QStringLiteral(
               "The converter did not complete the MP4 file: Error writing trailer of /o/.c.mp4.x.clipwend-part: No space "
               "left on device");
    // Without an error line, the same lead-in ends in a full stop instead.
    QTest::newRow("incomplete output, no error line") << exited << 0 << "[warning] odd\n" + statistics << Mp4State::Incomplete
                                                      << QStringLiteral("The converter did not complete the MP4 file.");
    QTest::newRow("no output at all") << exited << 0 << QByteArray() << Mp4State::Empty
                                      << QStringLiteral("The converter wrote no MP4 file.");
}

void TestConverterReport::failureReasons()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QByteArray, tail);
    QFETCH(Mp4State, output);
    QFETCH(QString, reason);
    // kind is stored as an int in the data table and cast back to ConverterExit::Kind here.
    QCOMPARE(ConverterReport::failureReason({ConverterExit::Kind(kind), code}, tail, output), reason);
}

QTEST_GUILESS_MAIN(TestConverterReport)
#include "test_converterreport.moc"
