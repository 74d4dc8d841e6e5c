/*
 * Tests how a conversion's MP4 is judged and published. First, Mp4Check's verdict is checked on
 * hand-built box sequences and on a file ffmpeg writes. Next, the real converter is run through
 * ChildProcess, with its errors going into a ReportFile and its output into a TemporaryOutput;
 * each case checks that ConverterReport::failureReason agrees with whether publish succeeds, that
 * a failure leaves the older file untouched, and that no temporary or report file remains. Last,
 * Mp4Encode runs in a folder anyone may write to, and the test checks that a link put under the
 * temporary name leaves the file it points at unchanged.
 */
#include "ResultFiles.h"
#include "SmallTmpfs.h"
#include "VideoFixtures.h"
#include "common/Paths.h"
#include "common/UniqueFd.h"
#include "convert/ChildProcess.h"
#include "convert/CommandRunner.h"
#include "convert/ConverterReport.h"
#include "convert/Mp4Check.h"
#include "convert/Mp4Encode.h"
#include "convert/OpenedSource.h"
#include "convert/ReportFile.h"
#include "convert/TemporaryOutput.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using Mp4Check::Mp4State;
using namespace ResultFiles;

namespace {

// Runs the real converter as the conversion run will, its error stream into the report; kills it
// with SIGKILL once killWhen() says so.
ConverterExit runConverter(const QStringList& arguments, int stderrFd, int outputFd, const std::function<bool()>& killWhen = {})
{
    ChildProcess child;
    // A nonzero start error means nothing ran, so it is returned as notStarted instead of waiting
    // for an exit that never comes.
    if (const int error = child.start(arguments, stderrFd, -1, outputFd))
        return ConverterExit::notStarted(error);
    // killWhen can keep returning true on every poll; this flag makes SIGKILL go out only once.
    bool killed = false;
    while (!child.hasEnded()) {
        if (!killed && killWhen && killWhen()) {
            ChildProcess::signalAll(SIGKILL);
            killed = true;
        }
        // Polling every 20 ms means a kill lands at most about one interval after killWhen first
        // turns true.
        QThread::msleep(20);
    }
    // The exit is read only once hasEnded is true, so it reflects how the process really ended.
    return child.exit();
}

// What ffprobe gives as the file's length in seconds; 0 when it cannot read the file.
double playedSeconds(const QString& path)
{
    return VideoFixtures::probedValue(path, QStringLiteral("format=duration")).toDouble();
}

} // namespace

// The MP4 a conversion leaves: the completeness check on boxes made by hand and on the real
// converter's files, and the real converter's outcomes end to end, from its report to the
// published file.
class TestResults : public QObject, private Folders {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void boxSequences_data();
    void boxSequences();
    void realMp4();
    void realConverterOutcomes_data();
    void realConverterOutcomes();
    void converterWritesOnlyThroughItsDescriptor_data();
    void converterWritesOnlyThroughItsDescriptor();
};

void TestResults::initTestCase()
{
    prepare();
    // Made once here because realConverterOutcomes_data and
    // converterWritesOnlyThroughItsDescriptor both need clip.avi.
    QVERIFY(VideoFixtures::makeAvi(path(QStringLiteral("clip.avi"))));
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
    // Box order does not matter: moov before mdat, with an empty free box in between, still counts
    // as complete.
    QTest::newRow("index first") << kFtyp + box("free", 0) + moov + mdat << Mp4State::Complete;
    QTest::newRow("empty") << QByteArray() << Mp4State::Empty;
    // Cutting 10 bytes leaves the last box declaring more payload than the file holds.
    QTest::newRow("truncated mid-box") << complete.chopped(10) << Mp4State::Incomplete;
    // Only 5 bytes of moov remain, fewer than the 8 bytes of a box header.
    QTest::newRow("truncated mid-header") << kFtyp + mdat + moov.left(5) << Mp4State::Incomplete;
    QTest::newRow("no moov") << kFtyp + mdat << Mp4State::Incomplete;
    QTest::newRow("no mdat") << kFtyp + moov << Mp4State::Incomplete;
    // A size of 0 means the box runs to the end of the file; moov came earlier, so both boxes are
    // present.
    QTest::newRow("size 0 last") << kFtyp + moov + boxHeader("mdat", 0) + QByteArray(300, 'd') << Mp4State::Complete;
    // Size 0 reaches to the end, so the index after it is only payload.
    QTest::newRow("size 0 swallows the index")
        << kFtyp + boxHeader("mdat", 0) + QByteArray(30, 'd') + moov << Mp4State::Incomplete;
    // Size 1 means a 64-bit size follows the type, giving a 16-byte header; 16 + 200 covers
    // exactly the 200 payload bytes, and moov follows.
    QTest::newRow("64-bit size") << kFtyp + boxHeader("mdat", 1, 16 + 200) + QByteArray(200, 'd') + moov << Mp4State::Complete;
    // 16 + 201 claims one byte more than the 200 that remain.
    QTest::newRow("64-bit size past the end")
        << kFtyp + moov + boxHeader("mdat", 1, 16 + 201) + QByteArray(200, 'd') << Mp4State::Incomplete;
    // A 64-bit size of 12 is smaller than its own 16-byte header.
    QTest::newRow("64-bit size below its header")
        << kFtyp + moov + boxHeader("mdat", 1, 12) + QByteArray(200, 'd') << Mp4State::Incomplete;
    // A 32-bit size of 4 is smaller than the 8-byte header.
    QTest::newRow("size below the header") << kFtyp + boxHeader("mdat", 4) + moov << Mp4State::Incomplete;
    // 0xffffffff declares about 4 GiB, while only 100 bytes follow.
    QTest::newRow("size past the end") << kFtyp + moov + boxHeader("mdat", 0xffffffffu) + QByteArray(100, 'd')
                                       << Mp4State::Incomplete;
    // Three bytes are too few for a header; the long row's text is long enough to be read as a
    // header whose size runs past the end.
    QTest::newRow("trailing garbage, short") << complete + "xyz" << Mp4State::Incomplete;
    QTest::newRow("trailing garbage, long") << complete + "garbage that is no box" << Mp4State::Incomplete;
}

void TestResults::boxSequences()
{
    QFETCH(QByteArray, content);
    QFETCH(Mp4State, state);
    // Every row rewrites the same file.
    const QString file = path(QStringLiteral("boxes.bin"));
    writeFile(file, content);
    QCOMPARE(Mp4Check::stateOf(file), state);
    // The boolean form must agree with stateOf on every row.
    QCOMPARE(Mp4Check::isCompleteMp4(file), state == Mp4State::Complete);
}

void TestResults::realMp4()
{
    // Written as an encode writes it: a name that does not say MP4, the format given.
    const QString written = path(QStringLiteral("real.part"));
    QProcess ffmpeg;
    // The format is given with -f mp4 because the .part name does not tell ffmpeg which format to
    // write.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc2=s=64x48:r=10:d=1"), QStringLiteral("-f"), QStringLiteral("mp4"),
                  QStringLiteral("-y"), written});
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    QVERIFY(Mp4Check::isCompleteMp4(written));

    const UniqueFd fd(::open(Paths::nativePath(written).constData(), O_RDONLY | O_CLOEXEC));
    // The descriptor form is checked on the same file, through a read-only descriptor that
    // UniqueFd closes.
    QVERIFY(Mp4Check::isCompleteMp4(fd.get()));
    QCOMPARE(::lseek(fd.get(), 0, SEEK_CUR), off_t(0)); // the check leaves the offset alone

    const QString cut = path(QStringLiteral("real-cut.part"));
    // Dropping a single byte from a real file is enough to make it Incomplete.
    writeFile(cut, readFile(written).chopped(1));
    QCOMPARE(Mp4Check::stateOf(cut), Mp4State::Incomplete);
    // A file that does not exist reads as Empty, not as an error.
    QCOMPARE(Mp4Check::stateOf(path(QStringLiteral("missing.part"))), Mp4State::Empty);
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
    // -re makes ffmpeg read the 60 s source at its own pace, so the kill comes long before the
    // encode could finish.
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
        // Only the full-disk case mounts a small tmpfs over the folder; where that cannot be done,
        // the case is skipped rather than failed.
        disk = std::make_unique<SmallTmpfs>(folder.path(), "size=64k");
        if (!disk->error().isEmpty())
            QSKIP(qPrintable(QStringLiteral("Full output folder not tried: ") + disk->error()));
    }
    const QString finalPath = folder.filePath(QStringLiteral("clip.mp4"));
    // An older file already at the final name must be replaced only on success and left byte for
    // byte on any failure.
    const QByteArray older = kFtyp + box("mdat", 512) + box("moov", 64);
    writeFile(finalPath, older);

    QString gotReason;
    {
        Expected<ReportFile> madeReport = ReportFile::create(m_work.path(), QStringLiteral("encode"));
        Expected<TemporaryOutput> madeOutput = TemporaryOutput::create(finalPath);
        QVERIFY(madeReport && madeOutput);
        ReportFile& report = *madeReport;
        TemporaryOutput& output = *madeOutput;
        // The output argument is ChildProcess::outputPath, not finalPath, so the converter writes
        // through the descriptor handed to runConverter.
        const QStringList arguments = QStringList{QStringLiteral("/usr/bin/ffmpeg"), QStringLiteral("-nostats"),
                                                  QStringLiteral("-loglevel"), QStringLiteral("level+warning")}
            + input + QStringList{QStringLiteral("-f"), QStringLiteral("mp4"), QStringLiteral("-y"), ChildProcess::outputPath()};
        QElapsedTimer clock;
        clock.start();
        // Killed once it has begun to write, so a partial file is there to be left out.
        const ConverterExit exit = runConverter(arguments, report.descriptor(), output.descriptor(), [&] {
            // The kill waits until the output has bytes, with a 3 s fallback in case nothing is
            // ever written.
            return kill && (QFileInfo(output.path()).size() > 0 || clock.elapsed() > 3000);
        });
        // The reason combines the exit, the report's tail (empty if it cannot be read) and the
        // state of the temporary output.
        gotReason = ConverterReport::failureReason(exit, report.tail().valueOr({}), output.state());
        // Publishing must succeed exactly when there is no reason.
        QCOMPARE(bool(output.publish()), gotReason.isEmpty());
    }
    QVERIFY2(reason.isEmpty() ? gotReason.isEmpty() : gotReason.startsWith(reason), qPrintable(gotReason));
    if (fullDisk)
        QVERIFY2(gotReason.endsWith(QStringLiteral(": ") + errnoText(ENOSPC)), qPrintable(gotReason));
    if (reason.isEmpty()) {
        QVERIFY(Mp4Check::isCompleteMp4(finalPath));
        QVERIFY(readFile(finalPath) != older);
    } else {
        QCOMPARE(readFile(finalPath), older);
    }
    // Whatever the outcome, only clip.mp4 is left: no temporary output survives beside it.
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
    // 02777 makes the folder writable by everyone, with the setgid bit set, so any user could
    // rename entries in it.
    QVERIFY(::chmod(Paths::nativePath(folder.path()).constData(), 02777) == 0);
    const QString victim = path(QStringLiteral("precious.mp4"));
    writeFile(victim, "a file of the user's outside the output folder\n");
    const QString finalPath = folder.filePath(QStringLiteral("clip.mp4"));
    // The source is opened up front and handed to command, rather than named by its path.
    const OpenedSource source(path(QStringLiteral("clip.avi")));
    QVERIFY(source.isOpen());

    Mp4Encode encode(QStringLiteral("/usr/bin/ffmpeg"), finalPath, 200);
    QVERIFY(encode.prepareOutput());
    QVERIFY(encode.prepareReport(m_work.path()));
    const ConverterProcess::Command command = encode.command(source);
    for (const QString& argument : command.arguments)
        QVERIFY2(!argument.contains(folder.path()), qPrintable(argument));
    QCOMPARE(command.arguments.last(), ChildProcess::outputPath());

    const QStringList made = entriesOf(folder.path());
    // prepareOutput made exactly one entry, the temporary output, and its name is taken from the
    // listing.
    QCOMPARE(made.size(), 1);
    const QString temporary = folder.filePath(made.first());
    if (swapped) {
        QVERIFY(QFile::remove(temporary));
        // The temporary is replaced by a symlink to a file outside the folder, as someone else
        // could do at any moment.
        QVERIFY(QFile::link(victim, temporary));
    }
    QCOMPARE(ConverterProcess::runToEnd(command), 0);
    // finish returns an empty reason once it has published the output, and otherwise the reason it
    // did not.
    const QString reason = encode.finish(path(QStringLiteral("clip.avi")));

    // In both cases the file the link points at is left unchanged.
    QCOMPARE(readFile(victim), QByteArray("a file of the user's outside the output folder\n"));
    if (swapped) {
        QVERIFY2(reason.endsWith(QStringLiteral(" was replaced while the converter wrote it.")), qPrintable(reason));
        // The link is not ours: it stays, and nothing is published.
        QCOMPARE(entriesOf(folder.path()), made);
        QVERIFY(QFileInfo(temporary).isSymLink());
    } else {
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("clip.mp4")});
        QVERIFY(Mp4Check::isCompleteMp4(finalPath));
        // The index was moved to the front by reading the file back through the descriptor.
        const QByteArray written = readFile(finalPath);
        // The first moov comes before the first mdat.
        QVERIFY(written.indexOf("moov") >= 0 && written.indexOf("moov") < written.indexOf("mdat"));
        // The published file plays for 1 s, give or take 0.2 s.
        QVERIFY(qAbs(playedSeconds(finalPath) - 1.0) < 0.2);
    }
    // The report in m_work is gone in both cases.
    QCOMPARE(entriesOf(m_work.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestResults)
#include "test_results.moc"
