#include "ErrorTexts.h"
#include "SmallTmpfs.h"
#include "WindowRun.h"
#include "convert/Mp4Check.h"
#include "convert/WorkFolder.h"

#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using VideoFixtures::fakeCalls;
using VideoFixtures::writeInstructions;
using WindowRun::kRequest;
using WindowRun::unconverted;
using WindowRun::Window;

namespace {

QString report(int kilobits)
{
    return QStringLiteral("report=  Duration: 00:00:02.00, start: 0.000000, bitrate: ") + QString::number(kilobits)
        + QStringLiteral(" kb/s");
}

} // namespace

// The window's conversion run, with the fake converter where the real one cannot fail on demand:
// runs refused before they start, every way a file can fail and how it is listed, the window while
// it runs, two windows at once, and a full or missing work folder.
class TestConversion : public QObject, private WindowRun::Scene {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepare(); }
    void init() { reset(); }
    void refusedRunsChangeNothing_data();
    void refusedRunsChangeNothing();
    void missingConverterFailsEveryFileWithItsReason();
    void refusedWorkFolderIsReportedOnce();
    void failedEncodesAreListed_data();
    void failedEncodesAreListed();
    void sourceThatIsItsOwnOutputIsNeverTouched_data();
    void sourceThatIsItsOwnOutputIsNeverTouched();
    void windowDuringARun();
    void severalAtOnceListedInListOrder();
    void finalMessageCountsAndFolder();
    void overlappingRunsGetTheirOwnBitrates();
    void sourceSwappedForAFifoAfterItsProbe();
    void fullWorkFolderBlamesNoSource();
};

void TestConversion::refusedRunsChangeNothing_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty list") << false << path(QString()) << "No files added.";
    QTest::newRow("missing folder") << true << path(QStringLiteral("missing"))
                                    << "Folder does not exist. Please select another folder.";
}

void TestConversion::refusedRunsChangeNothing()
{
    QFETCH(bool, withRows);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    Window window(withRows ? QStringList{noiseAvi()} : QStringList{}, folder);
    window.form.setMousePointer(CustomPointer);
    window.startConverting();
    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.messages(), QStringList{message});
    QCOMPARE(window.form.mousePointer(), int(CustomPointer));
    QVERIFY(!window.form.conversionRunning());
    QVERIFY(fakeCalls(m_log).isEmpty());

    // "Save results in folder of original file" does not look at the folder text.
    if (withRows) {
        window.form.saveBesideSourceOption->click();
        writeInstructions(path(QStringLiteral("ok.avi")), {report(500), QStringLiteral("encode-write=1")});
        window.form.fileList().setRowText(1, path(QStringLiteral("ok.avi")));
        window.startConverting();
        QCOMPARE(window.dialogs.messages().last(), QStringLiteral("Done."));
        QCOMPARE(fakeCalls(m_log).size(), 2);
    }
}

void TestConversion::missingConverterFailsEveryFileWithItsReason()
{
    qputenv("CLIPWEND_FFMPEG", path(QStringLiteral("no-such-ffmpeg")).toLocal8Bit());
    Window window({noiseAvi(), path(QStringLiteral("second.avi"))}, QString());
    window.startConverting();
    QCOMPARE(window.dialogs.errors().size(), 1);
    const QString error = window.dialogs.errors().first();
    QVERIFY(error.contains(QStringLiteral("no-such-ffmpeg")));
    QVERIFY(error.contains(QStringLiteral("Debian package \"ffmpeg\"")));
    QVERIFY(error.contains(QStringLiteral("\r\n") + ErrorTexts::where(QStringLiteral("Start Converting"), 112)
                           + QStringLiteral("\r\r")));
    // Without a converter no video was looked at: none is called unreadable.
    QCOMPARE(window.dialogs.messages(),
             QStringList{QStringLiteral("Done.\r\n\r\nCould not convert files: ")
                         + unconverted(noiseAvi(), QStringLiteral("No converter was found."))
                         + unconverted(path(QStringLiteral("second.avi")), QStringLiteral("No converter was found."))});
}

void TestConversion::refusedWorkFolderIsReportedOnce()
{
    // A name taken by someone else only moves the work folder (the probe's tests); a base folder
    // that is not there leaves no place for it at all.
    QTemporaryDir base;
    qputenv("TEMP", base.filePath(QStringLiteral("missing")).toLocal8Bit());
    const QString source = path(QStringLiteral("fine.avi"));
    const QString second = path(QStringLiteral("fine too.avi"));
    writeInstructions(source, {report(600), QStringLiteral("encode-write=1")});
    writeInstructions(second, {report(600), QStringLiteral("encode-write=1")});
    Window window({source, second}, QString());
    window.startConverting();
    qputenv("TEMP", m_temp.path().toLocal8Bit());

    // Without a private place for the report no bitrate is read, and nothing is written elsewhere;
    // nothing is wrong with the files, which are not converted for the run's reason.
    QCOMPARE(window.dialogs.errors().size(), 1);
    QVERIFY(window.dialogs.errors().first().contains(QStringLiteral(": No such file or directory")));
    QVERIFY(window.dialogs.errors().first().contains(ErrorTexts::where(QStringLiteral("Start Converting"), 114)));
    const QString reason = QStringLiteral("There is no work folder for the converter's report.");
    QCOMPARE(window.dialogs.messages(),
             QStringList{QStringLiteral("Done.\r\n\r\nCould not convert files: ") + unconverted(source, reason)
                         + unconverted(second, reason)});
    QCOMPARE(QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestConversion::failedEncodesAreListed_data()
{
    QTest::addColumn<QStringList>("instructions");
    QTest::addColumn<QString>("reason"); // empty: converted
    QTest::newRow("success") << QStringList{QStringLiteral("encode-write=1")} << QString();
    QTest::newRow("non-zero exit") << QStringList{QStringLiteral("encode-exit=1"),
                                                  QStringLiteral("encode-error=Conversion failed!")}
                                   << "Conversion failed!";
    QTest::newRow("non-zero exit after writing output")
        << QStringList{QStringLiteral("encode-write=1"), QStringLiteral("encode-exit=2"),
                       QStringLiteral("encode-error=Error writing trailer")}
        << "Error writing trailer";
    QTest::newRow("crash, nothing written") << QStringList{QStringLiteral("crash=encode"), QStringLiteral("quiet-encode=1")}
                                            << "The converter was stopped by signal 11 (Segmentation fault).";
    QTest::newRow("killed mid-encode") << QStringList{QStringLiteral("encode-write=partial"), QStringLiteral("kill=encode")}
                                       << "The converter was stopped by signal 9 (Killed).";
    QTest::newRow("exit 0 without output") << QStringList{QStringLiteral("quiet-encode=1")} << "The converter wrote no MP4 file.";
    QTest::newRow("exit 0 with a truncated file")
        << QStringList{QStringLiteral("encode-write=partial"), QStringLiteral("quiet-encode=1")}
        << "The converter did not complete the MP4 file.";
    QTest::newRow("disk full")
        << QStringList{QStringLiteral("encode-write=partial"),
                       QStringLiteral("encode-error=[error] Error writing trailer of out.mp4: No space left on device")}
        << "The converter did not complete the MP4 file: Error writing trailer of out.mp4: No space left on device";
}

void TestConversion::failedEncodesAreListed()
{
    QFETCH(QStringList, instructions);
    QFETCH(QString, reason);
    const QString good = path(QStringLiteral("good.avi"));
    const QString bad = path(QStringLiteral("bad.avi"));
    const QString unreadable = path(QStringLiteral("unreadable.avi"));
    writeInstructions(good, {report(600), QStringLiteral("encode-write=1")});
    writeInstructions(bad, QStringList{report(600)} + instructions);
    writeInstructions(unreadable, {QStringLiteral("report=no bitrate here")});
    QTemporaryDir out;
    // An older result of the same name is replaced only by a complete new one.
    const QString older = out.filePath(QStringLiteral("bad.mp4"));
    {
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("an older MP4 the user wants to keep");
    }
    const QByteArray olderChecksum = VideoFixtures::checksum(older);
    // The failing source comes last, so that a full disk it reports holds back no other source.
    Window window({good, unreadable, bad}, out.path());
    window.startConverting();
    QCOMPARE(window.dialogs.errors(), QStringList());
    // A full disk is asked about once, the run's other failures not at all.
    QCOMPARE(window.dialogs.texts(ScriptedDialogs::Shown::Question).size(),
             reason.endsWith(QStringLiteral("No space left on device")) ? 1 : 0);
    QCOMPARE(window.dialogs.messages(),
             QStringList{QStringLiteral("Done.\r\n\r\nCould not read bitrate in files: \r\n\r\n") + unreadable + kRequest
                         + (reason.isEmpty() ? QString()
                                             : QStringLiteral("\r\n\r\nCould not convert files: ") + unconverted(bad, reason))});
    if (reason.isEmpty())
        QVERIFY(VideoFixtures::checksum(older) != olderChecksum);
    else
        QCOMPARE(VideoFixtures::checksum(older), olderChecksum);
    // No temporary or partial file is left anywhere.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("bad.mp4"), QStringLiteral("good.mp4")}));
    QCOMPARE(
        QDir(m_temp.path() + QStringLiteral("/clipwend-") + QString::number(::getuid())).entryList(QDir::Files | QDir::Hidden),
        QStringList());
}

void TestConversion::sourceThatIsItsOwnOutputIsNeverTouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("source ends in .mp4") << "mp4";
    QTest::newRow("doubled slash") << "slashes";
    QTest::newRow("output is a link to the source") << "link";
}

void TestConversion::sourceThatIsItsOwnOutputIsNeverTouched()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QString source = folder.filePath(QStringLiteral("clip.mp4"));
    QString listed = source;
    if (kind == QLatin1String("slashes")) {
        listed = folder.path() + QStringLiteral("//clip.mp4");
    } else if (kind == QLatin1String("link")) {
        source = folder.filePath(QStringLiteral("clip.avi"));
        listed = source;
        QVERIFY(QFile::link(source, folder.filePath(QStringLiteral("clip.mp4"))));
    }
    writeInstructions(source, {report(600), QStringLiteral("encode-write=1")});
    const QByteArray before = VideoFixtures::checksum(source);
    Window window({listed}, QString());
    window.startConverting();
    QCOMPARE(
        window.dialogs.messages(),
        QStringList{QStringLiteral("Done.\r\n\r\nCould not convert files: ")
                    + unconverted(listed,
                                  QStringLiteral("The output ")
                                      + (kind == QLatin1String("link") ? folder.filePath(QStringLiteral("clip.mp4")) : listed)
                                      + QStringLiteral(" would replace a source file."))});
    QCOMPARE(VideoFixtures::checksum(source), before);
    QCOMPARE(fakeCalls(m_log).size(), 1); // probed, never encoded
}

void TestConversion::windowDuringARun()
{
    const QString release = path(QStringLiteral("release-first"));
    const QString first = path(QStringLiteral("100% first.avi"));
    const QString second = path(QStringLiteral("second.avi"));
    const QString late = path(QStringLiteral("late.avi"));
    writeInstructions(first, {report(1000), QStringLiteral("wait-for=") + release, QStringLiteral("encode-write=1")});
    writeInstructions(second, {report(1000), QStringLiteral("encode-write=1")});
    writeInstructions(late, {report(1000), QStringLiteral("encode-write=1")});
    QTemporaryDir out;
    Window window({first, second}, out.path(), 80);
    // One file after the other, so that the second starts after the quality changed.
    window.form.filesAtOnceSpin->setValue(1);

    QStringList barTexts;
    QList<double> barValues;
    QList<int> pointers;
    QTimer sampler;
    sampler.setInterval(0);
    connect(&sampler, &QTimer::timeout, this, [&] {
        if (barTexts.isEmpty() || barTexts.last() != window.form.runProgressBar->text())
            barTexts.append(window.form.runProgressBar->text());
        if (barValues.isEmpty() || barValues.last() != window.form.progressValue())
            barValues.append(window.form.progressValue());
    });
    sampler.start();
    // While the first file is probed: a second click, a new quality, a new row, a folder added and
    // the list cleared, then let it go on.
    QTemporaryDir more;
    QFile(more.filePath(QStringLiteral("more.avi"))).open(QIODevice::WriteOnly);
    QFile(more.filePath(QStringLiteral("most.avi"))).open(QIODevice::WriteOnly);
    window.dialogs.folderAnswers << more.path();
    QTimer::singleShot(300, this, [&] {
        pointers.append(window.form.mousePointer());
        window.form.runButton->click();
        window.form.qualitySlider->setValue(40);
        window.form.fileList().addRow(late);
        window.form.addFolderButton->click();
        pointers.append(window.form.mousePointer());
        window.form.clearListButton->click(); // refused: the run is still busy
        QFile(release).open(QIODevice::WriteOnly);
    });
    window.startConverting();
    sampler.stop();

    QCOMPARE(pointers, (QList<int>{int(Hourglass), int(Hourglass)}));
    QCOMPARE(
        window.form.fileList().paths(),
        (QStringList{first, second, late, more.filePath(QStringLiteral("more.avi")), more.filePath(QStringLiteral("most.avi"))}));
    QCOMPARE(window.form.mousePointer(), int(DefaultPointer));
    QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
    QVERIFY(barTexts.contains(QStringLiteral("100% first.avi: 1 of 2")));
    // The rows added during the run are not converted and do not count for the bar: once the first
    // of the two equally long files is done, half of the run is.
    for (const double value : std::as_const(barValues))
        QVERIFY2(value == 0 || value == 50 || value == 100, qPrintable(QString::number(value)));
    QCOMPARE(window.form.progressText(), QStringLiteral("Progress Bar"));
    QCOMPARE(window.form.progressValue(), 0.0);
    QVERIFY(!window.form.conversionRunning());

    // One probe and one encode per file of the run; the quality read when each file's turn came.
    const QList<QStringList> calls = fakeCalls(m_log);
    QCOMPARE(calls.size(), 4);
    // The converter reads the source it is handed, and writes the temporary file beside the result
    // that it is handed too: no name in the output folder reaches it. Its progress goes to the work
    // folder, for the bar; an untagged source dates its MP4 by its file time.
    const QString progressFile = calls[1].value(calls[1].indexOf(QStringLiteral("-progress")) + 1);
    QVERIFY(progressFile.startsWith(m_temp.path() + QLatin1Char('/')));
    const auto valueAfter = [](const QStringList& call, const char* option) {
        return call.value(call.indexOf(QString::fromLatin1(option)) + 1);
    };
    QCOMPARE(valueAfter(calls[1], "-i"), QStringLiteral("/dev/fd/3"));
    QCOMPARE(calls[1].last(), QStringLiteral("/dev/fd/4"));
    QCOMPARE(valueAfter(calls[1], "-b:v"), QStringLiteral("400k"));
    QCOMPARE(valueAfter(calls[1], "-progress"), progressFile);
    const QString fileTime = QFileInfo(first).lastModified().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    QVERIFY(valueAfter(calls[1], "-metadata").startsWith(QStringLiteral("creation_time=") + fileTime));
    QCOMPARE(calls[3].mid(calls[3].indexOf(QStringLiteral("-b:v")), 2),
             (QStringList{QStringLiteral("-b:v"), QStringLiteral("400k")}));
    QCOMPARE(calls[2], (QStringList{QStringLiteral("-i"), QStringLiteral("/dev/fd/3")}));
    QVERIFY(!QFile::exists(out.filePath(QStringLiteral("late.mp4"))));
}

void TestConversion::severalAtOnceListedInListOrder()
{
    // The first file fails last: it is held until both encodes have started, the second fails at
    // once. The final message still lists them as the list has them.
    const QString release = path(QStringLiteral("release-held"));
    const QString held = path(QStringLiteral("held.avi"));
    const QString quick = path(QStringLiteral("quick.avi"));
    writeInstructions(held, {report(1000), QStringLiteral("encode-wait-for=") + release, QStringLiteral("encode-exit=1")});
    writeInstructions(quick, {report(1000), QStringLiteral("encode-exit=1")});
    QTemporaryDir out;
    Window window({held, quick}, out.path());
    window.form.filesAtOnceSpin->setValue(2);
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (fakeCalls(m_log).size() == 4)
            QFile(release).open(QIODevice::WriteOnly);
    });
    poll.start(50);
    QTimer::singleShot(20000, this, [&] { QFile(release).open(QIODevice::WriteOnly); });
    window.startConverting();

    // Both encodes were on before either file was done: the second started while the first waited.
    QCOMPARE(fakeCalls(m_log).size(), 4);
    const QString message = window.dialogs.messages().value(0);
    const qsizetype first = message.indexOf(held);
    QVERIFY2(message.startsWith(QStringLiteral("Done.\r\n\r\nCould not convert files: ")) && first > 0
                 && message.indexOf(quick) > first,
             qPrintable(message));
}

void TestConversion::finalMessageCountsAndFolder()
{
    const QString good = path(QStringLiteral("good.avi"));
    const QString bad = path(QStringLiteral("bad.avi"));
    writeInstructions(good, {report(1000), QStringLiteral("encode-write=1")});
    writeInstructions(bad, {report(1000), QStringLiteral("encode-exit=1")});
    QTemporaryDir out;
    Window window({good, bad}, out.path());
    window.startConverting();
    const QString folder = out.path() + QLatin1Char('/');
    QCOMPARE(window.dialogs.summaries,
             QStringList{QStringLiteral("Converted: 1. In part: 0. Not converted: 1. The MP4 files are in ") + folder
                         + QLatin1Char('|') + folder});

    // Beside their sources in two folders, the MP4s have no one folder to open.
    QTemporaryDir other;
    const QString elsewhere = other.filePath(QStringLiteral("elsewhere.avi"));
    QVERIFY(QFile::copy(good, elsewhere));
    window.form.fileList().setRowText(2, elsewhere);
    window.form.saveBesideSourceOption->click();
    window.startConverting();
    QCOMPARE(window.dialogs.summaries.last(),
             QStringLiteral("Converted: 2. In part: 0. Not converted: 0. The MP4 files are beside their sources.|"));
}

void TestConversion::overlappingRunsGetTheirOwnBitrates()
{
    // Two windows share the work folder; the second runs whole while the first one's probe is
    // still going. Each must read its own report.
    const QString release = path(QStringLiteral("release-slow"));
    const QString slow = path(QStringLiteral("slow.avi"));
    const QString quick = path(QStringLiteral("quick.avi"));
    writeInstructions(slow, {report(422), QStringLiteral("wait-for=") + release, QStringLiteral("encode-write=1")});
    writeInstructions(quick, {report(873), QStringLiteral("encode-write=1")});
    QTemporaryDir out;
    Window first({slow}, out.path());
    Window second({quick}, out.path());
    QTimer::singleShot(200, this, [&] {
        second.startConverting();
        QFile(release).open(QIODevice::WriteOnly);
    });
    first.startConverting();

    // The boxes of both go to the dialogs installed last: the second window's finishes first.
    QCOMPARE(second.dialogs.messages(), (QStringList{QStringLiteral("Done."), QStringLiteral("Done.")}));
    QStringList targets;
    for (const QStringList& call : fakeCalls(m_log))
        if (call.contains(QStringLiteral("-b:v")))
            targets << call.at(call.indexOf(QStringLiteral("-b:v")) + 1);
    QCOMPARE(targets, (QStringList{QStringLiteral("873k"), QStringLiteral("422k")}));
}

void TestConversion::sourceSwappedForAFifoAfterItsProbe()
{
    // Between the probe and the encode the name comes to lead to a FIFO: the encode still reads
    // the file that was probed, and the run ends instead of waiting for a writer forever.
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("swapped.avi"));
    writeInstructions(source, {report(600), QStringLiteral("replace-with-fifo=") + source, QStringLiteral("encode-write=1")});
    Window window({source}, QString());
    window.startConverting();
    QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
    QVERIFY(Mp4Check::isCompleteMp4(folder.filePath(QStringLiteral("swapped.mp4"))));
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(source).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode)); // and the FIFO itself was never touched
}

void TestConversion::fullWorkFolderBlamesNoSource()
{
    // The probe's own test covers a report that cannot be made where no tmpfs can be mounted.
    QTemporaryDir base;
    const SmallTmpfs disk(base.path(), "size=64k");
    if (!disk.error().isEmpty())
        QSKIP(qPrintable(QStringLiteral("Full work folder not tried: ") + disk.error()));
    const QByteArray saved = qgetenv("TEMP");
    qputenv("TEMP", base.path().toLocal8Bit());
    const QString work = WorkFolder::prepare().valueOr({});
    disk.fillUp();
    const QString a = path(QStringLiteral("healthy-a.avi"));
    const QString b = path(QStringLiteral("healthy-b.avi"));
    writeInstructions(a, {report(600), QStringLiteral("encode-write=1")});
    writeInstructions(b, {report(600), QStringLiteral("encode-write=1")});
    QTemporaryDir out;
    Window window({a, b}, out.path());
    window.startConverting();
    qputenv("TEMP", saved);

    // One dialog, from the step that wrote the report, with the system's words; both sources are
    // listed as not converted for that reason, not as unreadable files.
    QCOMPARE(window.dialogs.errors().size(), 1);
    QVERIFY(window.dialogs.errors().first().startsWith(work + QStringLiteral("/probe-")));
    QVERIFY(window.dialogs.errors().first().contains(QStringLiteral(": No space left on device\r\n")
                                                     + ErrorTexts::where(QStringLiteral("reading the bitrate of a file"), 104)));
    const QString message = window.dialogs.messages().value(0);
    QVERIFY2(
        message.startsWith(QStringLiteral("Done.\r\n\r\nCould not convert files: \r\n\r\n") + a + QStringLiteral("\r\n") + work),
        qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("\r\n\r\n") + b + QStringLiteral("\r\n") + work));
    QVERIFY(message.endsWith(QStringLiteral(": No space left on device")));
    QVERIFY(!message.contains(QStringLiteral("Could not read bitrate")));
}

QTEST_MAIN(TestConversion)
#include "test_conversion.moc"
