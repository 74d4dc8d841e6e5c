#include "SmallTmpfs.h"
#include "VideoFixtures.h"
#include "cli/OutputLayout.h"
#include "common/Failure.h"
#include "common/MainPaths.h"
#include "common/UniqueFd.h"
#include "convert/ChildProcess.h"
#include "convert/CommandRunner.h"
#include "convert/ConverterReport.h"
#include "convert/Mp4Check.h"
#include "convert/Mp4Encode.h"
#include "convert/OpenedSource.h"
#include "convert/ReportFile.h"
#include "convert/TemporaryOutput.h"
#include "convert/UnfinishedFiles.h"
#include "convert/WorkFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Mp4Check::Mp4State;

Q_DECLARE_METATYPE(Mp4State)

namespace {

// One ISO-BMFF box: 32-bit size, type, payload of `payload` bytes.
QByteArray box(const char* type, int payload)
{
    QByteArray bytes;
    const quint32 size = quint32(8 + payload);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((size >> shift) & 0xff));
    return bytes + QByteArray(type, 4) + QByteArray(payload, 'p');
}

// A box whose header gives `size` whatever its payload is: 0 (to the end), 1 (64-bit size next).
QByteArray boxHeader(const char* type, quint32 size, qint64 largeSize = -1)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((size >> shift) & 0xff));
    bytes += QByteArray(type, 4);
    if (largeSize >= 0)
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.append(char((quint64(largeSize) >> shift) & 0xff));
    return bytes;
}

const QByteArray kFtyp = box("ftyp", 16);

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString errnoText(int value) { return QString::fromLocal8Bit(std::strerror(value)); }

// Runs the real converter as the conversion run will, its error stream into the report; kills it
// with SIGKILL once killWhen() says so.
ConverterExit runConverter(const QStringList& arguments, int stderrFd, int outputFd, const std::function<bool()>& killWhen = {})
{
    ChildProcess child;
    if (const int error = child.start(arguments, stderrFd, -1, outputFd))
        return ConverterExit::notStarted(error);
    bool killed = false;
    while (!child.hasEnded()) {
        if (!killed && killWhen && killWhen()) {
            ChildProcess::SignalAll(SIGKILL);
            killed = true;
        }
        child.waitWhileEventsRun(20);
    }
    return child.exit();
}

// The existing probe rows, as the converter writes them.
QByteArray lines(const QStringList& texts, const char* end = "\n")
{
    QByteArray joined;
    for (const QString& text : texts)
        joined += text.toUtf8() + end;
    return joined;
}

const QString kDuration1047 = QStringLiteral("  Duration: 00:01:23.4, start: 0.000000, bitrate: 1047 kb/s");
const QString kStream = QStringLiteral("  Stream #0:0: Video: mpeg4, yuv420p, 160x120, 220 kb/s, 25 fps");

QString durationLine(const QString& bitrate)
{
    return QStringLiteral("  Duration: 00:00:02.00, start: 0.000000, bitrate: ") + bitrate;
}

// A process id that no process has: a child's that has ended and been collected.
pid_t goneProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// The maker's part of names made by the process pid on this machine, and on another one.
QString ownerTag(pid_t pid)
{
    QByteArray host = UnfinishedFiles::OwnerTag();
    host.truncate(host.lastIndexOf('-'));
    return QString::fromLatin1(host) + QLatin1Char('-') + QString::number(pid);
}

QString otherHostTag(pid_t pid) { return QStringLiteral("elsewhere-") + QString::number(pid); }

// What ffprobe gives as the file's length in seconds; 0 when it cannot read the file.
double playedSeconds(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                   QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    ffprobe.waitForFinished(60000);
    return ffprobe.exitCode() == 0 ? ffprobe.readAllStandardOutput().trimmed().toDouble() : 0.0;
}

} // namespace

class TestResults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void boxSequences_data();
    void boxSequences();
    void realMp4();
    void bitrateTextAsTheProbeReadsIt_data();
    void bitrateTextAsTheProbeReadsIt();
    void hugeReports_data();
    void hugeReports();
    void reportFilesAreOwnAndRemoved();
    void reportNeverFollowsALink();
    void fullWorkFolderFailsAtCreation();
    void failureReasons_data();
    void failureReasons();
    void temporaryOutput_data();
    void temporaryOutput();
    void temporaryNameIsHiddenAndFits();
    void mirroredFolderSwappedForALink();
    void readOnlyOutputFolder();
    void leftoversOfGoneProcessesAreRemoved_data();
    void leftoversOfGoneProcessesAreRemoved();
    void realConverterOutcomes_data();
    void realConverterOutcomes();
    void converterWritesOnlyThroughItsDescriptor_data();
    void converterWritesOnlyThroughItsDescriptor();

private:
    QString path(const QString& name) const { return m_data.filePath(name); }
    QTemporaryDir m_data;
    QTemporaryDir m_work;
};

void TestResults::initTestCase()
{
    QVERIFY(m_data.isValid() && m_work.isValid());
    QVERIFY(VideoFixtures::MakeAvi(path(QStringLiteral("clip.avi"))));
}

// ---- Mp4Check ----------------------------------------------------------------------------------

void TestResults::boxSequences_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Mp4State>("state");

    const QByteArray mdat = box("mdat", 100);
    const QByteArray moov = box("moov", 40);
    const QByteArray complete = kFtyp + mdat + moov;
    QTest::newRow("complete") << complete << Mp4State::Complete;
    QTest::newRow("index first") << kFtyp + box("free", 0) + moov + mdat << Mp4State::Complete;
    QTest::newRow("empty") << QByteArray() << Mp4State::Empty;
    QTest::newRow("truncated mid-box") << complete.chopped(10) << Mp4State::Incomplete;
    QTest::newRow("truncated mid-header") << kFtyp + mdat + moov.left(5) << Mp4State::Incomplete;
    QTest::newRow("no moov") << kFtyp + mdat << Mp4State::Incomplete;
    QTest::newRow("no mdat") << kFtyp + moov << Mp4State::Incomplete;
    QTest::newRow("size 0 last") << kFtyp + moov + boxHeader("mdat", 0) + QByteArray(300, 'd') << Mp4State::Complete;
    // Size 0 reaches to the end, so the index after it is only payload.
    QTest::newRow("size 0 swallows the index")
        << kFtyp + boxHeader("mdat", 0) + QByteArray(30, 'd') + moov << Mp4State::Incomplete;
    QTest::newRow("64-bit size") << kFtyp + boxHeader("mdat", 1, 16 + 200) + QByteArray(200, 'd') + moov << Mp4State::Complete;
    QTest::newRow("64-bit size past the end")
        << kFtyp + moov + boxHeader("mdat", 1, 16 + 201) + QByteArray(200, 'd') << Mp4State::Incomplete;
    QTest::newRow("64-bit size below its header")
        << kFtyp + moov + boxHeader("mdat", 1, 12) + QByteArray(200, 'd') << Mp4State::Incomplete;
    QTest::newRow("size below the header") << kFtyp + boxHeader("mdat", 4) + moov << Mp4State::Incomplete;
    QTest::newRow("size past the end") << kFtyp + moov + boxHeader("mdat", 0xffffffffu) + QByteArray(100, 'd')
                                       << Mp4State::Incomplete;
    QTest::newRow("trailing garbage, short") << complete + "xyz" << Mp4State::Incomplete;
    QTest::newRow("trailing garbage, long") << complete + "garbage that is no box" << Mp4State::Incomplete;
}

void TestResults::boxSequences()
{
    QFETCH(QByteArray, content);
    QFETCH(Mp4State, state);
    const QString file = path(QStringLiteral("boxes.bin"));
    writeFile(file, content);
    QCOMPARE(Mp4Check::StateOf(file), state);
    QCOMPARE(Mp4Check::IsCompleteMp4(file), state == Mp4State::Complete);
}

void TestResults::realMp4()
{
    // Written as an encode writes it: a name that does not say MP4, the format given.
    const QString written = path(QStringLiteral("real.part"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc2=s=64x48:r=10:d=1"), QStringLiteral("-f"), QStringLiteral("mp4"),
                  QStringLiteral("-y"), written});
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    QVERIFY(Mp4Check::IsCompleteMp4(written));

    const UniqueFd fd(::open(Main::NativePath(written).constData(), O_RDONLY | O_CLOEXEC));
    QVERIFY(Mp4Check::IsCompleteMp4(fd.get()));
    QCOMPARE(::lseek(fd.get(), 0, SEEK_CUR), off_t(0)); // the check leaves the offset alone

    const QString cut = path(QStringLiteral("real-cut.part"));
    writeFile(cut, readFile(written).chopped(1));
    QCOMPARE(Mp4Check::StateOf(cut), Mp4State::Incomplete);
    QCOMPARE(Mp4Check::StateOf(path(QStringLiteral("missing.part"))), Mp4State::Empty);
}

// ---- ConverterReport: the bitrate text -----------------------------------------------------------

void TestResults::bitrateTextAsTheProbeReadsIt_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QString>("expected");

    QTest::newRow("worked example") << lines({QStringLiteral("Input #0, avi, from 'x':"), kDuration1047, kStream})
                                    << QStringLiteral("1047 ");
    QTest::newRow("CR LF line ends") << lines({kDuration1047, kStream}, "\r\n") << QStringLiteral("1047 ");
    QTest::newRow("CR line ends") << lines({kDuration1047, kStream, durationLine(QStringLiteral("9 kb/s"))}, "\r")
                                  << QStringLiteral("9 ");
    QTest::newRow("not available") << lines({QStringLiteral("  Duration: N/A, start: 0.000000, bitrate: N/A")})
                                   << QStringLiteral("N/A");
    QTest::newRow("five digits") << lines({durationLine(QStringLiteral("40000 kb/s"))}) << QStringLiteral("40000 ");
    QTest::newRow("six digits, read whole") << lines({durationLine(QStringLiteral("184320 kb/s"))}) << QStringLiteral("184320");
    QTest::newRow("ten digits, read whole") << lines({durationLine(QStringLiteral("2147483647 kb/s"))})
                                            << QStringLiteral("2147483647");
    QTest::newRow("no duration line") << lines({QStringLiteral("x: Invalid data found when processing input")})
                                      << QStringLiteral("");
    QTest::newRow("last matching line decides")
        << lines({durationLine(QStringLiteral("300 kb/s")), kDuration1047}) << QStringLiteral("1047 ");
    QTest::newRow("word without colon") << lines({QStringLiteral("Xbitrate 512")}) << QStringLiteral("512");
    QTest::newRow("source named bitrate, duration decides")
        << lines({QStringLiteral("Input #0, avi, from '/v/bitrate.avi':"), kDuration1047}) << QStringLiteral("1047 ");
    QTest::newRow("source named bitrate, no duration")
        << lines({QStringLiteral("/v/bitrate.avi: Invalid data found when processing input")}) << QStringLiteral("te.avi: In");
    QTest::newRow("empty report") << QByteArray() << QStringLiteral("");
    QTest::newRow("no line end at the end") << kDuration1047.toUtf8() << QStringLiteral("1047 ");
    QTest::newRow("CR CR LF") << kDuration1047.toUtf8() + "\r\r\nXbitrate 77\r\n" << QStringLiteral("77");
    QTest::newRow("characters, not bytes") << QStringLiteral("Xbitrate éé12345678901").toUtf8() + '\n'
                                           << QStringLiteral("éé1234567");
    // The reader takes the report in 64 KiB pieces: a CR LF across two of them is one line end.
    QByteArray split(64 * 1024 - 1 - kDuration1047.size(), ' ');
    QTest::newRow("CR LF across a read") << split + kDuration1047.toUtf8() + "\r\nXbitrate 66\n" << QStringLiteral("66");
    QTest::newRow("long line, label in its first part") << durationLine(QStringLiteral("880 kb/s")).toUtf8()
            + QByteArray(100 * 1024, 'x') + '\n' << QStringLiteral("880 xx");
}

void TestResults::bitrateTextAsTheProbeReadsIt()
{
    QFETCH(QByteArray, report);
    QFETCH(QString, expected);
    QCOMPARE(ConverterReport::BitrateTextOf(report), expected);
    const QString file = path(QStringLiteral("report.txt"));
    writeFile(file, report);
    const UniqueFd fd(::open(Main::NativePath(file).constData(), O_RDONLY | O_CLOEXEC));
    QCOMPARE(ConverterReport::BitrateTextOf(fd.get(), file), expected);
}

void TestResults::hugeReports_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("filler"); // repeated to 100 MB
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<QString>("text");

    QTest::newRow("100 MB without a line end") << QByteArray() << QByteArray("x") << QByteArray() << QString();
    QTest::newRow("duration line first, 100 MB after")
        << kDuration1047.toUtf8() + '\n'
        << QByteArray("[error] Error while decoding stream #0:0: 220 kb/s\n") << QByteArray() << QStringLiteral("1047 ");
    // Past the line cap a line is not read on: its "bitrate" is not seen.
    QTest::newRow("label after the line cap") << kDuration1047.toUtf8() + '\n'
                                              << QByteArray("x") << QByteArray(" bitrate: 99 kb/s\n") << QStringLiteral("1047 ");
}

void TestResults::hugeReports()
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
        const QByteArray block = filler.repeated(1024 * 1024 / filler.size());
        while (out.size() < 100 * 1024 * 1024)
            QVERIFY(out.write(block) == block.size());
        out.write(end);
    }
    const UniqueFd fd(::open(Main::NativePath(file).constData(), O_RDONLY | O_CLOEXEC));
    QCOMPARE(ConverterReport::BitrateTextOf(fd.get(), file), text);
    // The end of the report is read without its start, and a line cut by that start is left out.
    const QByteArray tail = ConverterReport::TailOf(fd.get(), file);
    QVERIFY(tail.size() <= ConverterReport::kTailBytes);
    QVERIFY(!tail.contains("Duration"));
    QFile::remove(file);
}

// ---- ReportFile -----------------------------------------------------------------------------------

void TestResults::reportFilesAreOwnAndRemoved()
{
    QString firstPath, secondPath;
    {
        ReportFile first(m_work.path(), QStringLiteral("probe"));
        ReportFile second(m_work.path(), QStringLiteral("probe"));
        firstPath = first.path();
        secondPath = second.path();
        QVERIFY(firstPath != secondPath);
        QVERIFY(QFileInfo(firstPath).fileName().startsWith(QStringLiteral("probe-") + ownerTag(::getpid()) + QLatin1Char('-')));
        struct stat info {};
        QCOMPARE(::stat(Main::NativePath(firstPath).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0600));

        // What one converter writes is read back from its own report only.
        const QByteArray one = kDuration1047.toUtf8() + '\n';
        const QByteArray two = durationLine(QStringLiteral("422 kb/s")).toUtf8() + "\n[error] it went wrong\n";
        QCOMPARE(::write(first.descriptor(), one.constData(), size_t(one.size())), ssize_t(one.size()));
        QCOMPARE(::write(second.descriptor(), two.constData(), size_t(two.size())), ssize_t(two.size()));
        QCOMPARE(first.bitrateText(), QStringLiteral("1047 "));
        QCOMPARE(second.bitrateText(), QStringLiteral("422 "));
        QCOMPARE(second.tail(), two);

        second.remove();
        QVERIFY(!QFileInfo::exists(secondPath));
        QVERIFY(QFileInfo::exists(firstPath));
    }
    QVERIFY(!QFileInfo::exists(firstPath));
    QCOMPARE(entriesOf(m_work.path()), QStringList());
}

void TestResults::reportNeverFollowsALink()
{
    const QString target = path(QStringLiteral("precious.txt"));
    writeFile(target, "keep me\n");
    const QString owner = ownerTag(::getpid());
    const QString trap = m_work.filePath(QStringLiteral("encode-%1-taken000.txt").arg(owner));
    QVERIFY(QFile::link(target, trap));
    const QString occupied = m_work.filePath(QStringLiteral("encode-%1-taken111.txt").arg(owner));
    writeFile(occupied, "another window's report\n");

    QStringList names{QStringLiteral("taken000"), QStringLiteral("taken111"), QStringLiteral("fresh000")};
    {
        ReportFile report(m_work.path(), QStringLiteral("encode"), [&] { return names.takeFirst(); });
        QCOMPARE(report.path(), m_work.filePath(QStringLiteral("encode-%1-fresh000.txt").arg(owner)));
        QCOMPARE(::write(report.descriptor(), "x\n", 2), ssize_t(2));
    }
    QCOMPARE(readFile(target), QByteArray("keep me\n"));
    QVERIFY(QFileInfo(trap).isSymLink());
    QCOMPARE(readFile(occupied), QByteArray("another window's report\n"));
    QCOMPARE(
        entriesOf(m_work.path()),
        (QStringList{QStringLiteral("encode-%1-taken000.txt").arg(owner), QStringLiteral("encode-%1-taken111.txt").arg(owner)}));
    QFile::remove(trap);
    QFile::remove(occupied);
}

void TestResults::fullWorkFolderFailsAtCreation()
{
    QTemporaryDir mountPoint;
    const SmallTmpfs disk(mountPoint.path(), "size=256k,mode=0700");
    if (!disk.error().isEmpty())
        QSKIP(qPrintable(QStringLiteral("Full work folder not tried: ") + disk.error()));
    disk.fillUp();
    try {
        ReportFile report(mountPoint.path(), QStringLiteral("probe"));
        QFAIL("a report was created in a full folder");
    } catch (const Failure& failure) {
        QVERIFY2(failure.description().endsWith(QStringLiteral(": ") + errnoText(ENOSPC)), qPrintable(failure.description()));
        QVERIFY(failure.description().startsWith(mountPoint.path() + QStringLiteral("/probe-")));
    }
    QCOMPARE(entriesOf(mountPoint.path()), QStringList{QStringLiteral("filler")});
}

// ---- ConverterReport: the failure reason ------------------------------------------------------------

void TestResults::failureReasons_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<Mp4State>("output");
    QTest::addColumn<QString>("reason");

    const QByteArray progress = "frame=   12 fps=0.0 q=-1.0 size=       0kB time=00:00:00.40 bitrate=   0.0kbits/s speed=0.8x\r"
                                "frame=   25 fps= 24 q=31.0 size=      48kB time=00:00:00.92 bitrate= 427.1kbits/s speed=0.9x\r";
    const QByteArray statistics =
        "video:120kB audio:16kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 1.2%\n";
    const int exited = ConverterExit::Exited;

    QTest::newRow("success") << exited << 0 << QByteArray("[warning] deprecated pixel format used\n") << Mp4State::Complete
                             << QString();
    QTest::newRow("error line") << exited << 1
                                << QByteArray("[warning] something odd\n[error] /v/a.avi: No such file or directory\n")
                                << Mp4State::Empty << QStringLiteral("/v/a.avi: No such file or directory");
    QTest::newRow("fatal line") << exited << 1 << QByteArray("[error] a consequence\n[fatal] Unknown encoder 'nonsuch'\n")
                                << Mp4State::Empty << QStringLiteral("Unknown encoder 'nonsuch'");
    QTest::newRow("cause first in a run of errors")
        << exited << 1
        << QByteArray("[mp4 @ 0x55e229a99600] [error] Could not find tag for codec pcm_s16le in stream #1\n"
                      "[error] Could not write header for output file #0 (incorrect codec parameters ?): Invalid argument\n"
                      "[error] Error initializing output stream 0:1 -- \n")
        << Mp4State::Incomplete << QStringLiteral("[mp4 @ 0x55e229a99600] Could not find tag for codec pcm_s16le in stream #1");
    QTest::newRow("progress-only log") << exited << 1 << progress << Mp4State::Incomplete
                                       << QStringLiteral("The converter ended with code 1.");
    QTest::newRow("progress after the error") << exited << 1 << "[error] Conversion failed!\n" + progress << Mp4State::Incomplete
                                              << QStringLiteral("Conversion failed!");
    QTest::newRow("plain lines, statistics last") << exited << 1 << "Something went wrong here\n" + progress + "\n" + statistics
                                                  << Mp4State::Incomplete << QStringLiteral("Something went wrong here");
    QTest::newRow("killed") << int(ConverterExit::Signalled) << 9 << progress << Mp4State::Incomplete
                            << QStringLiteral("The converter was stopped by signal 9 (Killed).");
    QTest::newRow("killed, error line before")
        << int(ConverterExit::Signalled) << 15 << QByteArray("[error] x\n") << Mp4State::Incomplete
        << QStringLiteral("The converter was stopped by signal 15 (Terminated).");
    QTest::newRow("start failure") << int(ConverterExit::NotStarted) << ENOENT << QByteArray() << Mp4State::Empty
                                   << QStringLiteral("The converter could not be started: ") + errnoText(ENOENT);
    QTest::newRow("exit code only") << exited << 137 << QByteArray() << Mp4State::Empty
                                    << QStringLiteral("The converter ended with code 137.");
    QTest::newRow("non-zero exit, complete file")
        << exited << 3 << QByteArray() << Mp4State::Complete << QStringLiteral("The converter ended with code 3.");
    QTest::newRow("incomplete output, disk full")
        << exited << 0
        << "[error] Error writing trailer of /o/.c.mp4.x.clipwend-part: No space left on device\n"
           "[error] Error closing file /o/.c.mp4.x.clipwend-part: No space left on device\n"
            + statistics
        << Mp4State::Incomplete
        << QStringLiteral(
               "The converter did not complete the MP4 file: Error writing trailer of /o/.c.mp4.x.clipwend-part: No space "
               "left on device");
    QTest::newRow("incomplete output, no error line") << exited << 0 << "[warning] odd\n" + statistics << Mp4State::Incomplete
                                                      << QStringLiteral("The converter did not complete the MP4 file.");
    QTest::newRow("no output at all") << exited << 0 << QByteArray() << Mp4State::Empty
                                      << QStringLiteral("The converter wrote no MP4 file.");
}

void TestResults::failureReasons()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QByteArray, tail);
    QFETCH(Mp4State, output);
    QFETCH(QString, reason);
    QCOMPARE(ConverterReport::FailureReason({ConverterExit::Kind(kind), code}, tail, output), reason);
}

// ---- TemporaryOutput -------------------------------------------------------------------------------

void TestResults::temporaryOutput_data()
{
    QTest::addColumn<QByteArray>("older"); // empty: no older file
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<bool>("publish");
    QTest::addColumn<QString>("failure"); // empty: published

    const QByteArray complete = kFtyp + box("mdat", 64) + box("moov", 32);
    QTest::newRow("complete replaces the older file") << QByteArray("older mp4") << complete << true << QString();
    QTest::newRow("complete, no older file") << QByteArray() << complete << true << QString();
    QTest::newRow("incomplete keeps the older file")
        << QByteArray("older mp4") << complete.chopped(1) << true << QStringLiteral(" is not a complete MP4 file.");
    QTest::newRow("empty keeps the older file")
        << QByteArray("older mp4") << QByteArray() << true << QStringLiteral(" is not a complete MP4 file.");
    QTest::newRow("empty, no older file") << QByteArray() << QByteArray() << true
                                          << QStringLiteral(" is not a complete MP4 file.");
    QTest::newRow("never published") << QByteArray("older mp4") << complete << false << QString();
}

void TestResults::temporaryOutput()
{
    QFETCH(QByteArray, older);
    QFETCH(QByteArray, written);
    QFETCH(bool, publish);
    QFETCH(QString, failure);

    QTemporaryDir folder;
    const QString finalPath = folder.filePath(QStringLiteral("clip.mp4"));
    if (!older.isEmpty())
        writeFile(finalPath, older);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    {
        TemporaryOutput output(finalPath);
        struct stat info {};
        QCOMPARE(::stat(Main::NativePath(output.path()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0666 & ~mask);
        // As the converter does: through the descriptor it is handed, opened anew and truncated.
        writeFile(QStringLiteral("/dev/fd/") + QString::number(output.descriptor()), written);
        if (publish) {
            try {
                output.publish();
                QVERIFY2(failure.isEmpty(), "published an unusable file");
            } catch (const Failure& caught) {
                QVERIFY2(!failure.isEmpty(), qPrintable(caught.description()));
                QVERIFY2(caught.description().endsWith(failure), qPrintable(caught.description()));
            }
        }
    }
    const bool published = publish && failure.isEmpty();
    QCOMPARE(readFile(finalPath), published ? written : older);
    QCOMPARE(entriesOf(folder.path()), published || !older.isEmpty() ? QStringList{QStringLiteral("clip.mp4")} : QStringList());
}

void TestResults::temporaryNameIsHiddenAndFits()
{
    QTemporaryDir folder;
    const QString longName = QString(240, QLatin1Char('n')) + QStringLiteral(".mp4");
    TemporaryOutput output(folder.filePath(longName));
    const QString name = QFileInfo(output.path()).fileName();
    QVERIFY(name.startsWith(QLatin1Char('.')));
    QVERIFY(name.endsWith(QStringLiteral(".clipwend-part")));
    QVERIFY2(name.contains(QLatin1Char('.') + ownerTag(::getpid()) + QLatin1Char('-')), qPrintable(name));
    QVERIFY(Main::NativePath(name).size() <= NAME_MAX);
    QCOMPARE(QFileInfo(output.path()).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());

    const TemporaryOutput second(folder.filePath(QStringLiteral("clip.mp4")));
    QVERIFY(QFileInfo(second.path()).fileName().startsWith(QStringLiteral(".clip.mp4.")));
}

void TestResults::mirroredFolderSwappedForALink()
{
    // Another user of a shared output folder renames a mirrored folder away after it was made and
    // puts a link to somewhere else in its place: the result still goes into the folder made.
    QTemporaryDir out;
    QTemporaryDir elsewhere;
    UniqueFd made = OutputLayout::MakeSubfolders(out.path(), QStringLiteral("Videos/cardA"));
    QVERIFY(made.isOpen());
    QVERIFY(QDir(out.path()).rename(QStringLiteral("Videos/cardA"), QStringLiteral("Videos/moved")));
    QVERIFY(QFile::link(elsewhere.path(), out.filePath(QStringLiteral("Videos/cardA"))));
    {
        TemporaryOutput output(out.filePath(QStringLiteral("Videos/cardA/clip.mp4")), std::move(made));
        writeFile(QStringLiteral("/dev/fd/") + QString::number(output.descriptor()), kFtyp + box("mdat", 64) + box("moov", 32));
        output.publish();
    }
    QCOMPARE(entriesOf(elsewhere.path()), QStringList());
    QCOMPARE(entriesOf(out.filePath(QStringLiteral("Videos/moved"))), QStringList{QStringLiteral("clip.mp4")});
}

void TestResults::readOnlyOutputFolder()
{
    // Root may write into any folder, so it gets a read-only file system instead of a closed folder
    // (the suite reruns this case as an unprivileged user for "Permission denied").
    QTemporaryDir folder;
    std::unique_ptr<SmallTmpfs> readOnly;
    int expected = EACCES;
    if (::geteuid() == 0) {
        readOnly = std::make_unique<SmallTmpfs>(folder.path(), "size=64k", MS_RDONLY);
        if (!readOnly->error().isEmpty())
            QSKIP(qPrintable(QStringLiteral("Read-only output folder not tried: ") + readOnly->error()));
        expected = EROFS;
    } else {
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    try {
        TemporaryOutput output(folder.filePath(QStringLiteral("clip.mp4")));
        QFAIL("a temporary output was created in a read-only folder");
    } catch (const Failure& failure) {
        QVERIFY2(failure.description().endsWith(QStringLiteral(": ") + errnoText(expected)), qPrintable(failure.description()));
    }
    readOnly.reset();
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(entriesOf(folder.path()), QStringList());
}

void TestResults::leftoversOfGoneProcessesAreRemoved_data()
{
    QTest::addColumn<bool>("workFolder"); // else an output folder
    QTest::addColumn<QString>("pattern"); // "%1": the maker's part of the name
    QTest::newRow("temporary outputs") << false << QStringLiteral(".clip.mp4.%1-abcd1234.clipwend-part");
    QTest::newRow("reports") << true << QStringLiteral("encode-%1-abcd1234.txt");
}

void TestResults::leftoversOfGoneProcessesAreRemoved()
{
    QFETCH(bool, workFolder);
    QFETCH(QString, pattern);

    // What a run killed by SIGKILL or a power cut left, beside what is not for us to remove.
    QTemporaryDir base;
    const QString folder = workFolder ? base.filePath(QStringLiteral("clipwend-") + QString::number(::getuid())) : base.path();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const pid_t gone = goneProcessId();
    const QString dead = pattern.arg(ownerTag(gone));
    const QString alive = pattern.arg(ownerTag(::getpid()));
    const QString otherMachine = pattern.arg(otherHostTag(gone));
    const QString link = QString(pattern).replace(QStringLiteral("abcd1234"), QStringLiteral("link1234")).arg(ownerTag(gone));
    const QString foreign = QString(pattern).replace(QStringLiteral("abcd1234"), QStringLiteral("user1234")).arg(ownerTag(gone));
    const QString target = path(QStringLiteral("linked.txt"));
    writeFile(target, "not ours to remove\n");
    for (const QString& name : {dead, alive, otherMachine, foreign})
        writeFile(QDir(folder).filePath(name), "left behind\n");
    QVERIFY(QFile::link(target, QDir(folder).filePath(link)));
    const bool asRoot = ::geteuid() == 0;
    if (asRoot)
        QVERIFY(::chown(Main::NativePath(QDir(folder).filePath(foreign)).constData(), 65534, 65534) == 0);

    if (workFolder) {
        const QByteArray saved = qgetenv("TEMP");
        qputenv("TEMP", Main::NativePath(base.path()));
        QCOMPARE(WorkFolder::Prepare(), folder);
        qputenv("TEMP", saved);
    } else {
        TemporaryOutput output(QDir(folder).filePath(QStringLiteral("clip.mp4")));
        QVERIFY(QFileInfo::exists(output.path()));
    }

    // Only the gone process's own regular file went; another user's counts as ours without root.
    QStringList kept{alive, otherMachine, link};
    if (asRoot)
        kept << foreign;
    kept.sort();
    QCOMPARE(entriesOf(folder), kept);
    QCOMPARE(readFile(target), QByteArray("not ours to remove\n"));
}

// ---- Together, with the real converter ---------------------------------------------------------

void TestResults::realConverterOutcomes_data()
{
    QTest::addColumn<QStringList>("input"); // the converter's arguments before the output's
    QTest::addColumn<bool>("kill");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("reason"); // "%1" stands for the source; empty: converted

    const QString source = path(QStringLiteral("clip.avi"));
    const QString missing = path(QStringLiteral("missing.avi"));
    QTest::newRow("converted") << QStringList{QStringLiteral("-i"), source} << false << false << QString();
    QTest::newRow("missing source") << QStringList{QStringLiteral("-i"), missing} << false << false
                                    << missing + QStringLiteral(": No such file or directory");
    QTest::newRow("unknown encoder") << QStringList{QStringLiteral("-i"), source, QStringLiteral("-c:v"),
                                                    QStringLiteral("nonsuch")}
                                     << false << false << QStringLiteral("Unknown encoder 'nonsuch'");
    QTest::newRow("killed mid-encode") << QStringList{QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                                      QStringLiteral("-i"), QStringLiteral("testsrc2=s=320x240:r=25:d=60")}
                                       << true << false << QStringLiteral("The converter was stopped by signal 9 (Killed).");
    QTest::newRow("disk full") << QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                              QStringLiteral("testsrc2=s=320x240:r=25:d=3")}
                               << false << true
                               << QStringLiteral("The converter did not complete the MP4 file: Error writing trailer of ");
}

void TestResults::realConverterOutcomes()
{
    QFETCH(QStringList, input);
    QFETCH(bool, kill);
    QFETCH(bool, fullDisk);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    std::unique_ptr<SmallTmpfs> disk;
    if (fullDisk) {
        disk = std::make_unique<SmallTmpfs>(folder.path(), "size=64k");
        if (!disk->error().isEmpty())
            QSKIP(qPrintable(QStringLiteral("Full output folder not tried: ") + disk->error()));
    }
    const QString finalPath = folder.filePath(QStringLiteral("clip.mp4"));
    const QByteArray older = kFtyp + box("mdat", 512) + box("moov", 64);
    writeFile(finalPath, older);

    QString gotReason;
    {
        ReportFile report(m_work.path(), QStringLiteral("encode"));
        TemporaryOutput output(finalPath);
        const QStringList arguments = QStringList{QStringLiteral("/usr/bin/ffmpeg"), QStringLiteral("-nostats"),
                                                  QStringLiteral("-loglevel"), QStringLiteral("level+warning")}
            + input + QStringList{QStringLiteral("-f"), QStringLiteral("mp4"), QStringLiteral("-y"), ChildProcess::OutputPath()};
        QElapsedTimer clock;
        clock.start();
        // Killed once it has begun to write, so a partial file is there to be left out.
        const ConverterExit exit = runConverter(arguments, report.descriptor(), output.descriptor(), [&] {
            return kill && (QFileInfo(output.path()).size() > 0 || clock.elapsed() > 3000);
        });
        gotReason = ConverterReport::FailureReason(exit, report.tail(), output.state());
        if (gotReason.isEmpty())
            output.publish();
        else
            QVERIFY_THROWS_EXCEPTION(Failure, output.publish());
    }
    QVERIFY2(reason.isEmpty() ? gotReason.isEmpty() : gotReason.startsWith(reason), qPrintable(gotReason));
    if (fullDisk)
        QVERIFY2(gotReason.endsWith(QStringLiteral(": ") + errnoText(ENOSPC)), qPrintable(gotReason));
    if (reason.isEmpty()) {
        QVERIFY(Mp4Check::IsCompleteMp4(finalPath));
        QVERIFY(readFile(finalPath) != older);
    } else {
        QCOMPARE(readFile(finalPath), older);
    }
    QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("clip.mp4")});
    QCOMPARE(entriesOf(m_work.path()), QStringList());
}

void TestResults::converterWritesOnlyThroughItsDescriptor_data()
{
    QTest::addColumn<bool>("swapped"); // a link renamed over the temporary name once it is made
    QTest::newRow("published") << false;
    QTest::newRow("name swapped for a link") << true;
}

void TestResults::converterWritesOnlyThroughItsDescriptor()
{
    QFETCH(bool, swapped);

    // A folder others may write to: whoever can rename there can put a link under the temporary
    // name at any moment. The real race cannot be had on demand, so the link is there before the
    // converter starts, which is the worst moment of all.
    QTemporaryDir folder;
    QVERIFY(::chmod(Main::NativePath(folder.path()).constData(), 02777) == 0);
    const QString victim = path(QStringLiteral("precious.mp4"));
    writeFile(victim, "a file of the user's outside the output folder\n");
    const QString finalPath = folder.filePath(QStringLiteral("clip.mp4"));
    const OpenedSource source(path(QStringLiteral("clip.avi")));
    QVERIFY(source.isOpen());

    Mp4Encode encode(QStringLiteral("/usr/bin/ffmpeg"), finalPath, 200);
    encode.prepareOutput();
    encode.prepareReport(m_work.path());
    const Shell32::Command command = encode.command(source);
    for (const QString& argument : command.arguments)
        QVERIFY2(!argument.contains(folder.path()), qPrintable(argument));
    QCOMPARE(command.arguments.last(), ChildProcess::OutputPath());

    const QStringList made = entriesOf(folder.path());
    QCOMPARE(made.size(), 1);
    const QString temporary = folder.filePath(made.first());
    if (swapped) {
        QVERIFY(QFile::remove(temporary));
        QVERIFY(QFile::link(victim, temporary));
    }
    QCOMPARE(Shell32::RunToEnd(command), 0);
    const QString reason = encode.finish(path(QStringLiteral("clip.avi")));

    QCOMPARE(readFile(victim), QByteArray("a file of the user's outside the output folder\n"));
    if (swapped) {
        QVERIFY2(reason.endsWith(QStringLiteral(" was replaced while the converter wrote it.")), qPrintable(reason));
        // The link is not ours: it stays, and nothing is published.
        QCOMPARE(entriesOf(folder.path()), made);
        QVERIFY(QFileInfo(temporary).isSymLink());
    } else {
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("clip.mp4")});
        QVERIFY(Mp4Check::IsCompleteMp4(finalPath));
        // The index was moved to the front by reading the file back through the descriptor.
        const QByteArray written = readFile(finalPath);
        QVERIFY(written.indexOf("moov") >= 0 && written.indexOf("moov") < written.indexOf("mdat"));
        QVERIFY(qAbs(playedSeconds(finalPath) - 1.0) < 0.2);
    }
    QCOMPARE(entriesOf(m_work.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestResults)
#include "test_results.moc"
