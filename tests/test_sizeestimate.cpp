#include "AviFixtures.h"
#include "ConvertRun.h"
#include "SmallTmpfs.h"
#include "VideoFixtures.h"
#include "cli/SpaceReport.h"
#include "convert/FreeSpace.h"
#include "convert/ListSummary.h"
#include "convert/SizeEstimate.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The MP4 sizes told before a run, from the sources' sizes and headers, and the free space where
// the MP4s go: on real small AVIs of the real converter, a real second file system (a tmpfs, as
// root), and the built program's warning and dry-run total.
class TestSizeEstimate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void estimateFollowsTheQualityAndKeepsTheSoundWithinTheDefault();
    void soundAloneGetsNoVideo();
    void estimateComesCloseToTheRealMp4();
    void sourceWithoutAReadableLengthCountsAtItsOwnSize_data();
    void sourceWithoutAReadableLengthCountsAtItsOwnSize();
    void changedFileIsReadAgain();
    void foldersOnOneFileSystemAreCountedOnce();
    void secondFileSystemIsCountedApart();
    void commandLineWarnsOnceAndGoesOn();

private:
    ConvertRun::Session m_runs;
    QString m_camera; // MJPEG pictures with PCM sound, as cameras write them
};

void TestSizeEstimate::initTestCase()
{
    m_camera = m_runs.path(QStringLiteral("camera.avi"));
    QVERIFY(VideoFixtures::makeAvi(m_camera, QStringLiteral("mjpeg"), true, 2, QStringLiteral("160x120"), true));
}

void TestSizeEstimate::estimateFollowsTheQualityAndKeepsTheSoundWithinTheDefault()
{
    const SizeEstimate::SourceFacts facts = SizeEstimate::read(m_camera);
    QCOMPARE(facts.bytes, QFileInfo(m_camera).size());
    QVERIFY(facts.durationUs && qAbs(*facts.durationUs - 2'000'000) < 50'000);
    // One mono track of 16-bit samples at 44.1 kHz: 705.6 kb/s as its format declares.
    QCOMPARE(facts.audio, QList<SourceAudio>({{705, 1}}));

    // Half the quality takes half the source's bitrate off the video; the sound stays.
    const qint64 full = SizeEstimate::mp4Bytes(facts, 100);
    const qint64 half = SizeEstimate::mp4Bytes(facts, 50);
    QVERIFY2(qAbs((full - half) - facts.bytes / 2) < facts.bytes / 100, qPrintable(QStringLiteral("%1 %2").arg(full).arg(half)));
    // At 1 % almost all of it is sound, kept at the converter's 69 kb/s for one channel, not at
    // the source's 705.
    const qint64 least = SizeEstimate::mp4Bytes(facts, 1);
    const qint64 sound = 69'000 / 8 * 2;
    QVERIFY2(least > sound && least < sound + facts.bytes / 50 + 10'000, qPrintable(QString::number(least)));
}

void TestSizeEstimate::soundAloneGetsNoVideo()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("voice.avi"));
    QVERIFY(AviFixtures::makeAudioOnlyAvi(path, QStringLiteral("pcm_s16le"), 2));
    const SizeEstimate::SourceFacts facts = SizeEstimate::read(path);
    QVERIFY(facts.durationUs && !facts.hasPictures);
    // The MP4 holds the sound at the converter's 69 kb/s for one channel, whatever the quality.
    const qint64 sound = 69'000 / 8 * 2;
    for (const int quality : {1, 100}) {
        const qint64 bytes = SizeEstimate::mp4Bytes(facts, quality);
        QVERIFY2(bytes > sound && bytes < sound + 5'000, qPrintable(QString::number(bytes)));
    }
}

void TestSizeEstimate::estimateComesCloseToTheRealMp4()
{
    QTemporaryDir out;
    const ConvertRun::Result run = m_runs.run(
        {QStringLiteral("-q"), QStringLiteral("--quality"), QStringLiteral("60"), QStringLiteral("-o"), out.path(), m_camera});
    QCOMPARE(run.lines.value(m_camera).status, QStringLiteral("converted"));
    const qint64 real = QFileInfo(run.lines.value(m_camera).output).size();
    const qint64 estimate = SizeEstimate::mp4Bytes(SizeEstimate::read(m_camera), 60);
    // The encoder keeps its bitrate only roughly on a clip this short; bits taken for bytes, or
    // the sound at the source's rate, would be far outside this.
    QVERIFY2(estimate > real * 7 / 10 && estimate < real * 13 / 10, qPrintable(QStringLiteral("%1 %2").arg(estimate).arg(real)));
}

void TestSizeEstimate::sourceWithoutAReadableLengthCountsAtItsOwnSize_data()
{
    QTest::addColumn<QByteArray>("content");
    QByteArray noLength = AviFixtures::bytes(m_camera);
    for (qsizetype at = noLength.indexOf("strh"); at >= 0; at = noLength.indexOf("strh", at + 4))
        AviFixtures::put32(noLength, at + 8 + AviFixtures::kStreamLength, 0);
    QTest::newRow("an AVI whose streams declare no length") << noLength;
    QTest::newRow("no AVI") << QByteArray(5000, 'x');
    QTest::newRow("an AVI cut inside its headers") << AviFixtures::bytes(m_camera).left(100);
    QTest::newRow("an empty file") << QByteArray();
}

void TestSizeEstimate::sourceWithoutAReadableLengthCountsAtItsOwnSize()
{
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip.avi"));
    QVERIFY(AviFixtures::write(path, content));
    const SizeEstimate::SourceFacts facts = SizeEstimate::read(path);
    QVERIFY(!facts.durationUs);
    QCOMPARE(SizeEstimate::mp4Bytes(facts, 40), qint64(content.size()));

    SizeEstimates estimates;
    const ListSummary summary = summarize({{path}, 40, false, folder.path(), {}}, estimates);
    QCOMPARE(summary.mp4Bytes, qint64(content.size()));
    QCOMPARE(summary.lengthsUnknown, 1);
}

void TestSizeEstimate::changedFileIsReadAgain()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip.avi"));
    QVERIFY(QFile::copy(m_camera, path));
    SizeEstimates estimates;
    QVERIFY(estimates.factsOf(path).durationUs);
    // Another file under the same name, as a card copied again gives: its own facts, not the old.
    QVERIFY(AviFixtures::write(path, QByteArray(1234, 'x')));
    const SizeEstimate::SourceFacts replaced = estimates.factsOf(path);
    QCOMPARE(replaced.bytes, 1234);
    QVERIFY(!replaced.durationUs);
    QVERIFY(QFile::remove(path));
    QCOMPARE(estimates.factsOf(path).bytes, 0);
}

void TestSizeEstimate::foldersOnOneFileSystemAreCountedOnce()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("a")) && QDir(root.path()).mkpath(QStringLiteral("b")));
    // A folder that does not exist yet is where its nearest existing ancestor is, and keeps its
    // name when it is the only one.
    const QString missing = root.filePath(QStringLiteral("new/MP4"));
    const QList<FileSystemSpace> alone = FreeSpace::byFileSystem({{missing, 500}});
    QCOMPARE(alone.size(), 1);
    QCOMPARE(alone[0].folder, missing);
    QCOMPARE(alone[0].neededBytes, 500);
    QVERIFY(alone[0].freeBytes && *alone[0].freeBytes > 0);

    const QList<FileSystemSpace> spaces = FreeSpace::byFileSystem(
        {{root.filePath(QStringLiteral("a")), 100}, {root.filePath(QStringLiteral("b/")), 200}, {missing, 50}});
    QCOMPARE(spaces.size(), 1);
    QCOMPARE(spaces[0].neededBytes, 350);
    QCOMPARE(spaces[0].freeBytes, alone[0].freeBytes);
    // Several folders: the file system is named where it is mounted, which holds them all.
    QVERIFY2(root.path().startsWith(spaces[0].folder) && spaces[0].folder != root.path(), qPrintable(spaces[0].folder));
    QVERIFY(FreeSpace::shortOf(spaces).isEmpty());
}

void TestSizeEstimate::secondFileSystemIsCountedApart()
{
    QTemporaryDir root;
    const QString small = root.filePath(QStringLiteral("small"));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("small/MP4")) && QDir(root.path()).mkpath(QStringLiteral("big")));
    const SmallTmpfs tmpfs(small, "size=1m");
    if (!tmpfs.error().isEmpty())
        QSKIP(qPrintable(tmpfs.error()));
    QVERIFY(QDir(small).mkpath(QStringLiteral("MP4")) && QDir(small).mkpath(QStringLiteral("other")));

    const QList<FileSystemSpace> spaces = FreeSpace::byFileSystem({{root.filePath(QStringLiteral("big")), 10},
                                                                   {small + QStringLiteral("/MP4"), 1'500'000},
                                                                   {small + QStringLiteral("/other"), 100'000}});
    QCOMPARE(spaces.size(), 2);
    const FileSystemSpace& tmp = spaces[0].folder == root.filePath(QStringLiteral("big")) ? spaces[1] : spaces[0];
    QCOMPARE(tmp.folder, small);
    QCOMPARE(tmp.neededBytes, 1'600'000);
    QCOMPARE(tmp.freeBytes, 1024 * 1024);
    const QList<FileSystemSpace> shortOnes = FreeSpace::shortOf(spaces);
    QCOMPARE(shortOnes.size(), 1);
    QCOMPARE(shortOnes[0].folder, small);

    ListSummary summary;
    summary.mp4Bytes = 1'600'010;
    summary.spaces = spaces;
    QCOMPARE(SpaceReport::shortageSentence(summary),
             QStringLiteral("the MP4 files do not fit: about 1.6 MB in %1, which has 1.0 MB free").arg(small));
}

void TestSizeEstimate::commandLineWarnsOnceAndGoesOn()
{
    QTemporaryDir root;
    const QString small = root.filePath(QStringLiteral("small"));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("small")));
    const SmallTmpfs tmpfs(small, "size=64k");
    if (!tmpfs.error().isEmpty())
        QSKIP(qPrintable(tmpfs.error()));
    const QString second = root.filePath(QStringLiteral("second.avi"));
    QVERIFY(QFile::copy(m_camera, second));

    // The dry run's summary line stays as scripts read it; the total and the free space follow.
    const ConvertRun::Result plan = m_runs.run({QStringLiteral("-qn"), QStringLiteral("-o"), small, m_camera, second});
    const QStringList planned = plan.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(planned.size(), 3);
    const QString warning = QStringLiteral("clipwend: warning: the MP4 files need about %1, but %2 has 65.5 kB free");
    const QRegularExpression size(QStringLiteral("need about ([0-9.]+ [kM]B)"));
    const QString total = size.match(planned[0]).captured(1);
    QVERIFY2(!total.isEmpty(), qPrintable(plan.errors));
    QCOMPARE(planned[0], warning.arg(total, small));
    QVERIFY(planned[1].startsWith(QStringLiteral("clipwend: 2 planned, 0 unreadable, 0 failed in ")));
    QCOMPARE(planned[2], QStringLiteral("clipwend: the MP4 files need about %1; 65.5 kB free in %2").arg(total, small));

    // The run warns once and goes on: the converter is started for every source.
    const ConvertRun::Result run = m_runs.run({QStringLiteral("-q"), QStringLiteral("-o"), small, m_camera, second});
    QCOMPARE(run.errors.count(QStringLiteral("warning")), 1);
    QVERIFY(run.errors.startsWith(warning.arg(total, small) + QLatin1Char('\n')));
    QCOMPARE(run.lines.size(), 2);
    QCOMPARE(run.status, 1);
}

QTEST_GUILESS_MAIN(TestSizeEstimate)
#include "test_sizeestimate.moc"
