#include "ScriptedDialogs.h"
#include "SmallTmpfs.h"
#include "TempSettings.h"
#include "VideoFixtures.h"
#include "app/ui/Form1.h"
#include "common/Failure.h"
#include "common/NativeNames.h"
#include "convert/ConversionRules.h"
#include "convert/ConverterArguments.h"
#include "convert/Mp4Check.h"
#include "convert/OutputNames.h"
#include "convert/WorkFolder.h"
#include "filelist/FileListModel.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using VideoFixtures::FakeCalls;
using VideoFixtures::WriteInstructions;

namespace {

const QString kRequest = QStringLiteral("\r\n\r\nPlease check if they are common standard AVI files. Please email "
                                        "support@veltrane.example a screenshot of this message if you have any questions.");

QString report(int kilobits)
{
    return QStringLiteral("report=  Duration: 00:00:02.00, start: 0.000000, bitrate: ") + QString::number(kilobits)
        + QStringLiteral(" kb/s");
}

// The main window as a user meets it: settings in a fresh folder, boxes answered by script.
struct Window {
    TempSettings settings;
    ScriptedDialogs dialogs;
    Form1 form;

    Window(const QStringList& sources, const QString& outputFolder, int quality = 100)
    {
        form.Form_Load();
        for (const QString& source : sources)
            form.fileList().AddFileRow(source);
        if (outputFolder.isEmpty()) {
            form.Option2->click();
        } else {
            form.Option1->click();
            form.Text1->setText(outputFolder);
        }
        form.Slider1->setValue(quality);
    }
    void startConverting() { form.PushButton2->click(); }
};

QString unconverted(const QString& source, const QString& reason)
{
    return QStringLiteral("\r\n\r\n") + source + QStringLiteral("\r\n") + reason;
}

} // namespace

class TestConversion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void targetBitrate_data();
    void targetBitrate();
    void outputPath_data();
    void outputPath();
    void sameNamesGetTheirOwn_data();
    void sameNamesGetTheirOwn();
    void sameNamedSourcesInTheWindow();
    void pathArguments_data();
    void pathArguments();
    void finalMessage();
    void refusedRunsChangeNothing_data();
    void refusedRunsChangeNothing();
    void missingConverterListsEveryFileAsUnreadable();
    void refusedWorkFolderIsReportedOnce();
    void failedEncodesAreListed_data();
    void failedEncodesAreListed();
    void sourceThatIsItsOwnOutputIsNeverTouched_data();
    void sourceThatIsItsOwnOutputIsNeverTouched();
    void windowDuringARun();
    void realConverterEndToEnd();
    void outputFolderTroubleIsListed_data();
    void outputFolderTroubleIsListed();
    void awkwardNamesConvert();
    void overlappingRunsGetTheirOwnBitrates();
    void sourceSwappedForAFifoAfterItsProbe();
    void fullWorkFolderBlamesNoSource();
    void damagedSourcesAreNamedOrConverted();
    void shortMp4sAreNamed_data();
    void shortMp4sAreNamed();

private:
    QString path(const QString& name) const { return m_data.filePath(name); }
    QString noiseAvi() const { return m_data.filePath(QStringLiteral("noise.avi")); }

    QTemporaryDir m_temp;
    QTemporaryDir m_data;
    QString m_log;
};

void TestConversion::initTestCase()
{
    // The work folder's base is given through TEMP alone, whatever the session around the test.
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("TMPDIR");
    qputenv("TEMP", m_temp.path().toLocal8Bit());
    m_log = m_temp.filePath(QStringLiteral("fake-calls.txt"));
    qputenv("FAKE_FFMPEG_LOG", m_log.toLocal8Bit());
    QVERIFY(VideoFixtures::MakeAvi(noiseAvi(), QStringLiteral("mpeg4"), false, 2, QStringLiteral("160x120"), true));
}

void TestConversion::init()
{
    qputenv("CLIPWEND_FFMPEG", VideoFixtures::FakeConverter().toLocal8Bit());
    QFile::remove(m_log);
}

void TestConversion::targetBitrate_data()
{
    QTest::addColumn<int>("probed");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("target");
    QTest::newRow("785.25 rounds down") << 1047 << 75 << 785;
    QTest::newRow("500.5 halves to even") << 1001 << 50 << 500;
    QTest::newRow("501.5 halves to even") << 1003 << 50 << 502;
    QTest::newRow("unreadable") << 0 << 80 << 0;
    QTest::newRow("read but scaled below 1") << 1 << 40 << 0;
    QTest::newRow("16-bit limit is no limit") << 32767 << 100 << 32767;
    QTest::newRow("lossless capture") << 184447 << 75 << 138335;
    QTest::newRow("largest") << 2147483647 << 100 << 2147483647;
    QTest::newRow("largest, halves to even") << 2147483647 << 50 << 1073741824;
}

void TestConversion::targetBitrate()
{
    QFETCH(int, probed);
    QFETCH(int, quality);
    QFETCH(int, target);
    QCOMPARE(ConversionRules::TargetBitrate(probed, quality), qint32(target));
}

void TestConversion::outputPath_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("option"); // 1: to the folder, 2: beside the source, 0: neither
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("beside the source") << "/videos/clip.avi" << 2 << "/out"
                                       << "/videos/clip.mp4";
    QTest::newRow("to a folder") << "/videos/clip.avi" << 1 << "/out"
                                 << "/out/clip.mp4";
    QTest::newRow("folder with trailing slash") << "/videos/clip.avi" << 1 << "/out/"
                                                << "/out/clip.mp4";
    QTest::newRow("root folder") << "/videos/clip.avi" << 1 << "/"
                                 << "/clip.mp4";
    QTest::newRow("dot in a folder name") << "/my.videos/clip" << 2 << ""
                                          << "/my.videos/my.mp4";
    QTest::newRow("two dots") << "/v/a.b.avi" << 2 << ""
                              << "/v/a.b.mp4";
    QTest::newRow("neither keeps the previous") << "/videos/clip.avi" << 0 << "/out"
                                                << "/previous.mp4";
}

void TestConversion::outputPath()
{
    QFETCH(QString, source);
    QFETCH(int, option);
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(ConversionRules::OutputPath(source, option == 1, option == 2, folder, QStringLiteral("/previous.mp4")), expected);
}

void TestConversion::sameNamesGetTheirOwn_data()
{
    QTest::addColumn<QStringList>("wanted");
    QTest::addColumn<QStringList>("given");
    QTest::newRow("all different") << QStringList{"/o/a.mp4", "/o/b.mp4"} << QStringList{"/o/a.mp4", "/o/b.mp4"};
    QTest::newRow("three cards") << QStringList{"/o/MVI_0001.mp4", "/o/MVI_0001.mp4", "/o/MVI_0001.mp4"}
                                 << QStringList{"/o/MVI_0001.mp4", "/o/MVI_0001 (2).mp4", "/o/MVI_0001 (3).mp4"};
    QTest::newRow("letter case counts as the same")
        << QStringList{"/o/MVI_0001.mp4", "/o/mvi_0001.mp4"} << QStringList{"/o/MVI_0001.mp4", "/o/mvi_0001 (2).mp4"};
    QTest::newRow("a name already given is skipped")
        << QStringList{"/o/a (2).mp4", "/o/a.mp4", "/o/a.mp4"} << QStringList{"/o/a (2).mp4", "/o/a.mp4", "/o/a (3).mp4"};
    QTest::newRow("other folders keep their names") << QStringList{"/x/a.mp4", "/y/a.mp4"} << QStringList{"/x/a.mp4", "/y/a.mp4"};
}

void TestConversion::sameNamesGetTheirOwn()
{
    QFETCH(QStringList, wanted);
    QFETCH(QStringList, given);
    OutputNames names;
    QStringList claimed;
    for (const QString& name : wanted)
        claimed << names.claim(name);
    QCOMPARE(claimed, given);
}

void TestConversion::sameNamedSourcesInTheWindow()
{
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir cards;
    QTemporaryDir out;
    QStringList sources;
    for (const char* card : {"cardA", "cardB"}) {
        QVERIFY(QDir(cards.path()).mkdir(QString::fromLatin1(card)));
        sources << cards.filePath(QString::fromLatin1(card) + QStringLiteral("/MVI_0001.AVI"));
        QVERIFY(QFile::copy(noiseAvi(), sources.last()));
    }
    // An MP4 of an earlier run is replaced, not a reason for another name.
    QFile earlier(out.filePath(QStringLiteral("MVI_0001.mp4")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    Window window(sources, out.path());
    window.startConverting();
    QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(QDir(out.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("MVI_0001 (2).mp4"), QStringLiteral("MVI_0001.mp4")}));
    for (const QString& name : QDir(out.path()).entryList(QDir::Files))
        QVERIFY(Mp4Check::IsCompleteMp4(out.filePath(name)));
}

void TestConversion::pathArguments_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("argument");
    QTest::newRow("absolute") << "/v/-y.avi"
                              << "/v/-y.avi";
    QTest::newRow("relative with leading dash") << "-y.avi"
                                                << "./-y.avi";
    QTest::newRow("relative with a protocol-like name") << "concat:a.avi"
                                                        << "./concat:a.avi";
}

void TestConversion::pathArguments()
{
    QFETCH(QString, path);
    QFETCH(QString, argument);
    QCOMPARE(ConverterArguments::PathArgument(path), argument);
    QCOMPARE(ConverterArguments::Encode(QStringLiteral("/usr/bin/ffmpeg"), path, 785, path + QStringLiteral(".mp4")),
             (QStringList{QStringLiteral("/usr/bin/ffmpeg"),
                          QStringLiteral("-nostats"),
                          QStringLiteral("-loglevel"),
                          QStringLiteral("level+warning"),
                          QStringLiteral("-i"),
                          argument,
                          QStringLiteral("-y"),
                          QStringLiteral("-map"),
                          QStringLiteral("0:V:0?"),
                          QStringLiteral("-map"),
                          QStringLiteral("0:a?"),
                          QStringLiteral("-vf"),
                          QStringLiteral("format=yuv420p,crop=floor(iw/2)*2:floor(ih/2)*2:0:0,yadif=deint=interlaced"),
                          QStringLiteral("-c:v"),
                          QStringLiteral("libx264"),
                          QStringLiteral("-profile:v"),
                          QStringLiteral("high"),
                          QStringLiteral("-b:v"),
                          QStringLiteral("785k"),
                          QStringLiteral("-c:a"),
                          QStringLiteral("aac"),
                          QStringLiteral("-movflags"),
                          QStringLiteral("+faststart"),
                          QStringLiteral("-f"),
                          QStringLiteral("mp4"),
                          argument + QStringLiteral(".mp4")}));
}

void TestConversion::finalMessage()
{
    using namespace ConversionRules;
    QCOMPARE(FinalMessage({}, {}), QStringLiteral("Done."));
    const QString two = ListEntry(QStringLiteral("/a.avi")) + ListEntry(QStringLiteral("/b.avi"));
    QCOMPARE(FinalMessage(two, {}),
             QStringLiteral("Done.Could not read bitrate in files: \r\n\r\n/a.avi\r\n\r\n/b.avi") + kRequest);
    const QString failed = ListEntry(QStringLiteral("/c.avi"), QStringLiteral("Conversion failed!"));
    QCOMPARE(FinalMessage({}, failed), QStringLiteral("Done.Could not convert files: \r\n\r\n/c.avi\r\nConversion failed!"));
    QCOMPARE(FinalMessage(two, failed),
             QStringLiteral("Done.Could not read bitrate in files: \r\n\r\n/a.avi\r\n\r\n/b.avi") + kRequest
                 + QStringLiteral("\r\n\r\nCould not convert files: \r\n\r\n/c.avi\r\nConversion failed!"));
}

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
    QVERIFY(FakeCalls(m_log).isEmpty());

    // "Save results in folder of original file" does not look at the folder text.
    if (withRows) {
        window.form.Option2->click();
        WriteInstructions(path(QStringLiteral("ok.avi")), {report(500), QStringLiteral("encode-write=1")});
        window.form.fileList().setRowText(1, path(QStringLiteral("ok.avi")));
        window.startConverting();
        QCOMPARE(window.dialogs.messages().last(), QStringLiteral("Done."));
        QCOMPARE(FakeCalls(m_log).size(), 2);
    }
}

void TestConversion::missingConverterListsEveryFileAsUnreadable()
{
    qputenv("CLIPWEND_FFMPEG", path(QStringLiteral("no-such-ffmpeg")).toLocal8Bit());
    Window window({noiseAvi(), path(QStringLiteral("second.avi"))}, QString());
    window.startConverting();
    QCOMPARE(window.dialogs.errors().size(), 1);
    const QString error = window.dialogs.errors().first();
    QVERIFY(error.contains(QStringLiteral("no-such-ffmpeg")));
    QVERIFY(error.contains(QStringLiteral("Debian package \"ffmpeg\"")));
    QVERIFY(error.contains(QStringLiteral("\r\nin Mivoro2021/08/31.Form1.PushButton2_Click at line 112\r\r")));
    // Without a converter no video was looked at: none is called unreadable.
    QCOMPARE(window.dialogs.messages(),
             QStringList{QStringLiteral("Done.Could not convert files: ")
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
    WriteInstructions(source, {report(600), QStringLiteral("encode-write=1")});
    Window window({source, source}, QString());
    window.startConverting();
    qputenv("TEMP", m_temp.path().toLocal8Bit());

    // Without a private place for the report no bitrate is read, and nothing is written elsewhere.
    QCOMPARE(window.dialogs.errors().size(), 1);
    QVERIFY(window.dialogs.errors().first().contains(QStringLiteral(": No such file or directory")));
    QVERIFY(window.dialogs.errors().first().contains(QStringLiteral("PushButton2_Click at line 114")));
    QCOMPARE(window.dialogs.messages(),
             QStringList{QStringLiteral("Done.Could not read bitrate in files: \r\n\r\n") + source + QStringLiteral("\r\n\r\n")
                         + source + kRequest});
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
    WriteInstructions(good, {report(600), QStringLiteral("encode-write=1")});
    WriteInstructions(bad, QStringList{report(600)} + instructions);
    WriteInstructions(unreadable, {QStringLiteral("report=no bitrate here")});
    QTemporaryDir out;
    // An older result of the same name is replaced only by a complete new one.
    const QString older = out.filePath(QStringLiteral("bad.mp4"));
    {
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("an older MP4 the user wants to keep");
    }
    const QByteArray olderChecksum = VideoFixtures::Checksum(older);
    Window window({bad, good, unreadable}, out.path());
    window.startConverting();
    QCOMPARE(window.dialogs.errors(), QStringList());
    QCOMPARE(window.dialogs.messages(),
             QStringList{QStringLiteral("Done.Could not read bitrate in files: \r\n\r\n") + unreadable + kRequest
                         + (reason.isEmpty() ? QString()
                                             : QStringLiteral("\r\n\r\nCould not convert files: ") + unconverted(bad, reason))});
    if (reason.isEmpty())
        QVERIFY(VideoFixtures::Checksum(older) != olderChecksum);
    else
        QCOMPARE(VideoFixtures::Checksum(older), olderChecksum);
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
    WriteInstructions(source, {report(600), QStringLiteral("encode-write=1")});
    const QByteArray before = VideoFixtures::Checksum(source);
    Window window({listed}, QString());
    window.startConverting();
    QCOMPARE(
        window.dialogs.messages(),
        QStringList{QStringLiteral("Done.Could not convert files: ")
                    + unconverted(listed,
                                  QStringLiteral("The output ")
                                      + (kind == QLatin1String("link") ? folder.filePath(QStringLiteral("clip.mp4")) : listed)
                                      + QStringLiteral(" would replace a source file."))});
    QCOMPARE(VideoFixtures::Checksum(source), before);
    QCOMPARE(FakeCalls(m_log).size(), 1); // probed, never encoded
}

void TestConversion::windowDuringARun()
{
    const QString release = path(QStringLiteral("release-first"));
    const QString first = path(QStringLiteral("100% first.avi"));
    const QString second = path(QStringLiteral("second.avi"));
    const QString late = path(QStringLiteral("late.avi"));
    WriteInstructions(first, {report(1000), QStringLiteral("wait-for=") + release, QStringLiteral("encode-write=1")});
    WriteInstructions(second, {report(1000), QStringLiteral("encode-write=1")});
    WriteInstructions(late, {report(1000), QStringLiteral("encode-write=1")});
    QTemporaryDir out;
    Window window({first, second}, out.path(), 80);

    QStringList barTexts;
    QList<double> barValues;
    QList<int> pointers;
    QTimer sampler;
    sampler.setInterval(0);
    connect(&sampler, &QTimer::timeout, this, [&] {
        if (barTexts.isEmpty() || barTexts.last() != window.form.ProgressBar1->text())
            barTexts.append(window.form.ProgressBar1->text());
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
        window.form.PushButton2->click();
        window.form.Slider1->setValue(40);
        window.form.fileList().AddFileRow(late);
        window.form.PushButton3->click();
        pointers.append(window.form.mousePointer());
        window.form.PushButton7->click(); // refused: the run is still busy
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
    QVERIFY(barTexts.contains(QStringLiteral("Processing: 100% first.avi")));
    QVERIFY(barTexts.contains(QStringLiteral("Processing: second.avi")));
    // The rows added during the run are not converted and do not count for the bar: once the first
    // of the two equally long files is done, half of the run is.
    QCOMPARE(barValues.mid(0, 2), (QList<double>{0, 50}));
    QCOMPARE(window.form.progressText(), QStringLiteral("Progress Bar"));
    QCOMPARE(window.form.progressValue(), 0.0);
    QVERIFY(!window.form.conversionRunning());

    // One probe and one encode per file of the run; the quality read when each file's turn came.
    const QList<QStringList> calls = FakeCalls(m_log);
    QCOMPARE(calls.size(), 4);
    // The converter reads the source it is handed, and writes the temporary file beside the result
    // that it is handed too: no name in the output folder reaches it. Its progress goes to the work
    // folder, for the bar; an untagged source dates its MP4 by its file time.
    const QString progressFile = calls[1].value(calls[1].indexOf(QStringLiteral("-progress")) + 1);
    QVERIFY(progressFile.startsWith(m_temp.path() + QLatin1Char('/')));
    const QStringList encode =
        ConverterArguments::Encode(QString(), QStringLiteral("/dev/fd/3"), 400, QStringLiteral("/dev/fd/4"), progressFile,
                                   QFileInfo(first).lastModified())
            .mid(1);
    QCOMPARE(calls[1], encode);
    QCOMPARE(calls[3].mid(calls[3].indexOf(QStringLiteral("-b:v")), 2),
             (QStringList{QStringLiteral("-b:v"), QStringLiteral("400k")}));
    QCOMPARE(calls[2], (QStringList{QStringLiteral("-i"), QStringLiteral("/dev/fd/3")}));
    QVERIFY(!QFile::exists(out.filePath(QStringLiteral("late.mp4"))));
}

void TestConversion::realConverterEndToEnd()
{
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir sources;
    const QString a = sources.filePath(QStringLiteral("noise.avi"));
    const QString b = sources.filePath(QStringLiteral("pattern with audio.avi"));
    const QString empty = sources.filePath(QStringLiteral("empty.avi"));
    QVERIFY(QFile::copy(noiseAvi(), a));
    QVERIFY(VideoFixtures::MakeAvi(b, QStringLiteral("mjpeg"), true, 2));
    QFile(empty).open(QIODevice::WriteOnly);
    const QByteArray checksumA = VideoFixtures::Checksum(a);
    const QByteArray checksumB = VideoFixtures::Checksum(b);
    const QString unreadableText = QStringLiteral("Done.Could not read bitrate in files: \r\n\r\n") + empty + kRequest;

    QTemporaryDir out;
    {
        Window window({a, empty, b}, out.path() + QLatin1Char('/'), 50);
        window.startConverting();
        QCOMPARE(window.dialogs.errors(), QStringList());
        QCOMPARE(window.dialogs.messages(), QStringList{unreadableText});
    }
    QCOMPARE(QDir(out.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("noise.mp4"), QStringLiteral("pattern with audio.mp4")}));
    // Nothing but the outputs was written: the reports are gone once read.
    QCOMPARE(QDir(sources.path()).entryList(QDir::Files).size(), 3);
    QCOMPARE(
        QDir(m_temp.path() + QStringLiteral("/clipwend-") + QString::number(::getuid())).entryList(QDir::Files | QDir::Hidden),
        QStringList());
    // The noise needs every bit it gets, so its video bitrate shows the target: half of the source's.
    const auto noise = VideoFixtures::Describe(out.filePath(QStringLiteral("noise.mp4")));
    QVERIFY(noise.value(QStringLiteral("format_name")).contains(QStringLiteral("mp4")));
    QCOMPARE(noise.value(QStringLiteral("codec_name")), QStringLiteral("h264"));
    const double target = 1725 / 2.0; // kb/s
    const double actual = noise.value(QStringLiteral("bit_rate")).toDouble() / 1000;
    QVERIFY2(actual > 0.5 * target && actual < 1.5 * target, qPrintable(QString::number(actual)));
    QVERIFY(VideoFixtures::Describe(out.filePath(QStringLiteral("pattern with audio.mp4")))
                .value(QStringLiteral("format_name"))
                .contains(QStringLiteral("mp4")));

    // Beside the sources; an MP4 source would be its own output and is left alone.
    const QString mp4Source = sources.filePath(QStringLiteral("earlier.mp4"));
    QVERIFY(QFile::copy(out.filePath(QStringLiteral("noise.mp4")), mp4Source));
    const QByteArray checksumMp4 = VideoFixtures::Checksum(mp4Source);
    {
        Window window({a, empty, b, mp4Source}, QString(), 50);
        window.startConverting();
        QCOMPARE(window.dialogs.messages(),
                 QStringList{
                     unreadableText + QStringLiteral("\r\n\r\nCould not convert files: ")
                     + unconverted(mp4Source,
                                   QStringLiteral("The output ") + mp4Source + QStringLiteral(" would replace a source file."))});
    }
    for (const QString& name : {QStringLiteral("noise.mp4"), QStringLiteral("pattern with audio.mp4")})
        QVERIFY(
            VideoFixtures::Describe(sources.filePath(name)).value(QStringLiteral("format_name")).contains(QStringLiteral("mp4")));
    QCOMPARE(VideoFixtures::Checksum(a), checksumA);
    QCOMPARE(VideoFixtures::Checksum(b), checksumB);
    QCOMPARE(VideoFixtures::Checksum(mp4Source), checksumMp4);
    QCOMPARE(QFileInfo(empty).size(), 0);
}

void TestConversion::outputFolderTroubleIsListed_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("reasonEnd");
    QTest::newRow("deleted during the run") << "deleted"
                                            << ": No such file or directory";
    QTest::newRow("read-only") << "read-only"
                               << ": Permission denied";
    QTest::newRow("output name taken by a folder") << "folder"
                                                   << ": Is a directory";
}

void TestConversion::outputFolderTroubleIsListed()
{
    QFETCH(QString, trouble);
    QFETCH(QString, reasonEnd);
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir out;
    const QString output = out.filePath(QStringLiteral("noise.mp4"));
    if (trouble == QLatin1String("read-only")) {
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders; the other rows cover a folder that cannot be written");
        QVERIFY(::chmod(out.path().toLocal8Bit().constData(), 0555) == 0);
    } else if (trouble == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(output));
    }
    Window window({noiseAvi()}, out.path(), 50);
    if (trouble == QLatin1String("deleted")) {
        // Gone after the folder check, before the first file's turn (start-up has run by now, and
        // it lets events through too).
        QTimer::singleShot(0, this, [&] { QVERIFY(QDir(out.path()).removeRecursively()); });
    }
    window.startConverting();
    ::chmod(out.path().toLocal8Bit().constData(), 0755);
    const QStringList messages = window.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    const QString prefix = QStringLiteral("Done.Could not convert files: \r\n\r\n") + noiseAvi() + QStringLiteral("\r\n");
    QVERIFY2(messages.first().startsWith(prefix) && messages.first().endsWith(reasonEnd), qPrintable(messages.first()));
}

void TestConversion::awkwardNamesConvert()
{
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir folder;
    const QStringList names{QStringLiteral("my holiday.avi"),
                            QStringLiteral("say \"hi\" it's.avi"),
                            QStringLiteral("$(touch pwned).avi"),
                            QStringLiteral("`touch pwned`.avi"),
                            QStringLiteral("a; touch pwned.avi"),
                            QStringLiteral("100% %d.avi"),
                            QStringLiteral("-y.avi"),
                            QStringLiteral("Überraschung 東京.avi")};
    QStringList sources;
    for (const QString& name : names) {
        sources.append(folder.filePath(name));
        QVERIFY(QFile::copy(noiseAvi(), sources.last()));
    }
    // A name that is not UTF-8 reaches the converter, and names its MP4, byte for byte.
    const QByteArray latin1Name = QFile::encodeName(folder.path()) + "/caf\xe9.avi";
    QVERIFY(QFile::copy(noiseAvi(), folder.filePath(QStringLiteral("plain-copy"))));
    QCOMPARE(::rename(QFile::encodeName(folder.filePath(QStringLiteral("plain-copy"))).constData(), latin1Name.constData()), 0);
    sources.append(NativeNames::Decode(latin1Name));
    Window window(sources, QString(), 20);
    window.startConverting();
    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
    for (const QString& name : names) {
        const QString mp4 = folder.filePath(name.chopped(4) + QStringLiteral(".mp4"));
        QVERIFY2(VideoFixtures::Describe(mp4).value(QStringLiteral("codec_name")) == QLatin1String("h264"), qPrintable(mp4));
    }
    struct stat converted {};
    QCOMPARE(::stat((QFile::encodeName(folder.path()) + "/caf\xe9.mp4").constData(), &converted), 0);
    QVERIFY(converted.st_size > 0);
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("pwned"))));
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
}

void TestConversion::overlappingRunsGetTheirOwnBitrates()
{
    // Two windows share the work folder; the second runs whole while the first one's probe is
    // still going. Each must read its own report.
    const QString release = path(QStringLiteral("release-slow"));
    const QString slow = path(QStringLiteral("slow.avi"));
    const QString quick = path(QStringLiteral("quick.avi"));
    WriteInstructions(slow, {report(422), QStringLiteral("wait-for=") + release, QStringLiteral("encode-write=1")});
    WriteInstructions(quick, {report(873), QStringLiteral("encode-write=1")});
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
    for (const QStringList& call : FakeCalls(m_log))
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
    WriteInstructions(source, {report(600), QStringLiteral("replace-with-fifo=") + source, QStringLiteral("encode-write=1")});
    Window window({source}, QString());
    window.startConverting();
    QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
    QVERIFY(Mp4Check::IsCompleteMp4(folder.filePath(QStringLiteral("swapped.mp4"))));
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
    const QString work = WorkFolder::Prepare();
    disk.fillUp();
    const QString a = path(QStringLiteral("healthy-a.avi"));
    const QString b = path(QStringLiteral("healthy-b.avi"));
    WriteInstructions(a, {report(600), QStringLiteral("encode-write=1")});
    WriteInstructions(b, {report(600), QStringLiteral("encode-write=1")});
    QTemporaryDir out;
    Window window({a, b}, out.path());
    window.startConverting();
    qputenv("TEMP", saved);

    // One dialog, from the step that wrote the report, with the system's words; both sources are
    // listed as not converted for that reason, not as unreadable files.
    QCOMPARE(window.dialogs.errors().size(), 1);
    QVERIFY(window.dialogs.errors().first().startsWith(work + QStringLiteral("/probe-")));
    QVERIFY(window.dialogs.errors().first().contains(
        QStringLiteral(": No space left on device\r\nin Mivoro2021/08/31.Video.GetBitrateOfAVI at line 104")));
    const QString message = window.dialogs.messages().value(0);
    QVERIFY2(message.startsWith(QStringLiteral("Done.Could not convert files: \r\n\r\n") + a + QStringLiteral("\r\n") + work),
             qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("\r\n\r\n") + b + QStringLiteral("\r\n") + work));
    QVERIFY(message.endsWith(QStringLiteral(": No space left on device")));
    QVERIFY(!message.contains(QStringLiteral("Could not read bitrate")));
}

void TestConversion::damagedSourcesAreNamedOrConverted()
{
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir folder;
    const QString truncated = folder.filePath(QStringLiteral("truncated.avi"));
    const QString text = folder.filePath(QStringLiteral("notes.avi"));
    const QString directory = folder.filePath(QStringLiteral("folder.avi"));
    const QString missing = folder.filePath(QStringLiteral("gone.avi"));
    QFile whole(noiseAvi());
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile cut(truncated);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2));
    cut.close();
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("Duration: 00:00:02.00, start: 0.000000, bitrate: 1047 kb/s\n");
    notes.close();
    QVERIFY(QDir().mkdir(directory));
    const QByteArray before = VideoFixtures::Checksum(truncated);

    Window window({text, truncated, directory, missing}, QString());
    window.startConverting();
    QCOMPARE(window.dialogs.errors(), QStringList());
    // A truncated file still has a readable header: the converter makes what it can of it, and
    // that MP4 is kept, but it is named as no whole copy of its source.
    QCOMPARE(window.dialogs.messages().size(), 1);
    const QString message = window.dialogs.messages().first();
    const QString unreadable = QStringLiteral("Done.Could not read bitrate in files: \r\n\r\n") + text
        + QStringLiteral("\r\n\r\n") + directory + QStringLiteral("\r\n\r\n") + missing + kRequest;
    QVERIFY2(message.startsWith(unreadable
                                + QStringLiteral("\r\n\r\nConverted only in part (their MP4 files are shorter "
                                                 "than the sources): \r\n\r\n")
                                + truncated + QStringLiteral("\r\n")),
             qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral(" s of 2.0 s; the source is damaged")), qPrintable(message));
    QVERIFY(VideoFixtures::Describe(folder.filePath(QStringLiteral("truncated.mp4")))
                .value(QStringLiteral("format_name"))
                .contains(QStringLiteral("mp4")));
    QCOMPARE(VideoFixtures::Checksum(truncated), before);
}

void TestConversion::shortMp4sAreNamed_data()
{
    QTest::addColumn<QString>("damage"); // "none", "cut" (the second half gone), "zeroed" (30 % of the middle)
    QTest::addColumn<bool>("partial");
    QTest::newRow("whole") << "none" << false;
    QTest::newRow("cut at half") << "cut" << true;
    QTest::newRow("zeroed middle") << "zeroed" << true;
}

void TestConversion::shortMp4sAreNamed()
{
    QFETCH(QString, damage);
    QFETCH(bool, partial);
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("clip.avi"));
    QVERIFY(VideoFixtures::MakeAvi(source, QStringLiteral("mpeg4"), false, 10));
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    if (damage == QLatin1String("cut"))
        QVERIFY(file.resize(size / 2));
    if (damage == QLatin1String("zeroed")) {
        QVERIFY(file.seek(size * 35 / 100));
        file.write(QByteArray(size * 30 / 100, '\0'));
    }
    file.close();

    Window window({source}, QString());
    window.startConverting();
    const QString mp4 = folder.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(Mp4Check::IsCompleteMp4(mp4)); // kept either way: it is the most the source gives
    if (!partial) {
        QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
        return;
    }
    const QString message = window.dialogs.messages().value(0);
    QVERIFY2(message.startsWith(QStringLiteral("Done.Converted only in part (their MP4 files are shorter than the sources): "
                                               "\r\n\r\n")
                                + source + QStringLiteral("\r\n")),
             qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral(" s of 10.0 s; the source is damaged")), qPrintable(message));
}

QTEST_MAIN(TestConversion)
#include "test_conversion.moc"
