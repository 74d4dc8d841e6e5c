#include "AviFixtures.h"
#include "ConvertRun.h"
#include "TempTree.h"
#include "VideoFixtures.h"
#include "convert/Mp4Check.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

// `clipwend --convert --skip-existing` run again: a source is left alone only for its own whole
// MP4, proven by the time and the length the MP4 took from it; a name proves nothing. The built
// program with the real converter on small clips the test makes.
class TestResume : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyItsOwnWholeMp4IsSkipped_data();
    void onlyItsOwnWholeMp4IsSkipped();
    void eachCardKeepsItsOwnMp4();
    void anMp4ThatCannotBeReadIsSaid();

private:
    // Every run here resumes.
    ConvertRun::Result run(const QStringList& arguments, const QString& converter = QStringLiteral("/usr/bin/ffmpeg")) const
    {
        return m_runs.run(QStringList{QStringLiteral("--skip-existing")} + arguments, converter);
    }

    ConvertRun::Session m_runs;
};

namespace {

bool setModified(const QString& path, time_t when)
{
    const timespec times[2] = {{when, 0}, {when, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

time_t modified(const QString& path) { return QFileInfo(path).lastModified().toSecsSinceEpoch(); }

// Gives the file the times of another to the nanosecond, as Clipwend gives an MP4 its source's.
bool sameTimes(const QString& path, const QString& like)
{
    struct stat info {};
    if (::stat(QFile::encodeName(like).constData(), &info) != 0)
        return false;
    const timespec times[2] = {info.st_atim, info.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// An MP4 of another clip, made without Clipwend.
bool makeMp4(const QString& path, const QString& duration)
{
    return QProcess::execute(QStringLiteral("ffmpeg"),
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                              QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc2=s=160x120:r=25:d=") + duration, path})
        == 0;
}

// Overwrites the file with zeros from the share `from` of its size to its end.
bool zeroFrom(const QString& path, double from)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 start = qint64(double(file.size()) * from);
    return file.seek(start) && file.write(QByteArray(file.size() - start, '\0')) == file.size() - start;
}

} // namespace

void TestResume::onlyItsOwnWholeMp4IsSkipped_data()
{
    QTest::addColumn<QString>("scene"); // what happens between the two runs
    QTest::addColumn<QString>("first"); // the source's status in the first run
    QTest::addColumn<QString>("again"); // and in the run again

    QTest::newRow("its own whole MP4") << "nothing"
                                       << "converted"
                                       << "skipped";
    QTest::newRow("an MP4 zeroed after its first third, size kept") << "zeroed"
                                                                    << "converted"
                                                                    << "converted";
    QTest::newRow("a short MP4 of another clip, dated like the source") << "other"
                                                                        << "converted"
                                                                        << "converted";
    QTest::newRow("the source replaced by another clip with an older date") << "replaced"
                                                                            << "converted"
                                                                            << "converted";
    QTest::newRow("the partial MP4 of a damaged source") << "damaged"
                                                         << "partial"
                                                         << "partial";
    QTest::newRow("its own MP4 of a source whose last frames were dropped") << "dropped"
                                                                            << "converted"
                                                                            << "skipped";
    // No AVI header tells how long it should be, and its MP4 is as whole and as dated as a full one.
    QTest::newRow("the partial MP4 of a cut Matroska source") << "matroska"
                                                              << "partial"
                                                              << "partial";
}

void TestResume::onlyItsOwnWholeMp4IsSkipped()
{
    QFETCH(QString, scene);
    QFETCH(QString, first);
    QFETCH(QString, again);
    QTemporaryDir in;
    QTemporaryDir out;
    const bool matroska = scene == QLatin1String("matroska");
    const QString source = in.filePath(matroska ? QStringLiteral("clip.mkv") : QStringLiteral("clip.avi"));
    const QString mp4 = out.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(VideoFixtures::makeAvi(source, scene == QLatin1String("dropped") ? QStringLiteral("mjpeg") : QStringLiteral("mpeg4"),
                                   false, 3));
    if (matroska)
        QVERIFY(QFile::resize(source, QFileInfo(source).size() / 2));
    if (scene == QLatin1String("dropped")) {
        QByteArray avi = AviFixtures::bytes(source);
        AviFixtures::dropLastFrames(avi, 50);
        QVERIFY(AviFixtures::write(source, avi));
    }
    if (scene == QLatin1String("damaged")) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(file.size() * 25 / 100));
        file.write(QByteArray(file.size() * 50 / 100, '\0'));
    }
    const QStringList arguments{QStringLiteral("-o"), out.path(), source};
    const ConvertRun::Result made = run(arguments);
    QCOMPARE(made.lines.value(source).status, first);

    // Each changed MP4 keeps the source's times, which alone prove nothing.
    if (scene == QLatin1String("zeroed")) {
        QVERIFY(zeroFrom(mp4, 1.0 / 3));
        QVERIFY(sameTimes(mp4, source));
    } else if (scene == QLatin1String("other")) {
        QVERIFY(makeMp4(mp4, QStringLiteral("0.2")));
        QVERIFY(sameTimes(mp4, source));
    } else if (scene == QLatin1String("replaced")) {
        const time_t older = modified(source) - 3600;
        QVERIFY(VideoFixtures::makeAvi(source, QStringLiteral("mpeg4"), false, 3, QStringLiteral("320x240")));
        QVERIFY(setModified(source, older));
    }
    // A source left alone needs no converter: one that is not there proves it was not probed.
    const bool skipped = again == QLatin1String("skipped");
    const ConvertRun::Result second =
        run(arguments, skipped ? in.filePath(QStringLiteral("none")) : QStringLiteral("/usr/bin/ffmpeg"));
    QCOMPARE(second.lines.value(source).status, again);
    QCOMPARE(second.lines.value(source).output, mp4);
    QCOMPARE(second.status, again == QLatin1String("partial") ? 1 : 0);
    QVERIFY(Mp4Check::isCompleteMp4(mp4));
}

void TestResume::eachCardKeepsItsOwnMp4()
{
    // A second card with the same clip name, listed before the first: the first card's clip keeps
    // its MP4 and is skipped, the new clip is converted under a name of its own.
    TempTree cards;
    QTemporaryDir out;
    cards.make({QStringLiteral("cardA/"), QStringLiteral("cardB/")});
    const QString older = cards.path(QStringLiteral("cardB/MVI_0001.AVI"));
    const QString newer = cards.path(QStringLiteral("cardA/MVI_0001.AVI"));
    QVERIFY(VideoFixtures::makeAvi(older, QStringLiteral("mpeg4"), false, 2));
    QVERIFY(VideoFixtures::makeAvi(newer, QStringLiteral("mpeg4"), false, 3));
    QVERIFY(setModified(older, modified(older) - 86400));
    QCOMPARE(run({QStringLiteral("-o"), out.path(), older}).status, 0);
    const QString olderMp4 = out.filePath(QStringLiteral("MVI_0001.mp4"));
    const QByteArray before = VideoFixtures::checksum(olderMp4);

    const ConvertRun::Result both = run({QStringLiteral("-o"), out.path(), newer, older});
    QCOMPARE(both.status, 0);
    QCOMPARE(both.lines.value(older).status, QStringLiteral("skipped"));
    QCOMPARE(both.lines.value(older).output, olderMp4);
    QCOMPARE(both.lines.value(newer).status, QStringLiteral("converted"));
    QCOMPARE(both.lines.value(newer).output, out.filePath(QStringLiteral("MVI_0001 (2).mp4")));
    QCOMPARE(VideoFixtures::checksum(olderMp4), before);
}

void TestResume::anMp4ThatCannotBeReadIsSaid()
{
    if (::geteuid() == 0)
        QSKIP("root reads every file; test_resume_unprivileged runs this as nobody");
    QTemporaryDir in;
    QTemporaryDir out;
    const QString source = in.filePath(QStringLiteral("clip.avi"));
    const QString mp4 = out.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(VideoFixtures::makeAvi(source));
    QCOMPARE(run({QStringLiteral("-o"), out.path(), source}).status, 0);
    QVERIFY(QFile::setPermissions(mp4, QFile::Permissions()));
    const ConvertRun::Result again = run({QStringLiteral("-o"), out.path(), source});
    QCOMPARE(again.status, 1);
    QCOMPARE(again.lines.value(source).status, QStringLiteral("failed"));
    QCOMPARE(again.lines.value(source).detail,
             QStringLiteral("The MP4 ") + mp4
                 + QStringLiteral(" is there but cannot be read, so it is neither kept nor replaced: Permission denied."));
    QCOMPARE(QFileInfo(mp4).permissions(), QFile::Permissions());
}

QTEST_GUILESS_MAIN(TestResume)
#include "test_resume.moc"
