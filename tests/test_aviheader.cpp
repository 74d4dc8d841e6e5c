#include "AviFixtures.h"
#include "VideoFixtures.h"
#include "common/UniqueFd.h"
#include "convert/AviHeader.h"
#include "convert/Mp4Check.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>

using namespace AviFixtures;

// What the AVI headers declare, read from small files of the real converter patched as damaged,
// odd, hostile and large files come: the length players go by, a file cut short, and dropped
// frames. And the readers of AVI and MP4 headers on every input that once made one of them fail.
class TestAviHeader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void declaration_data();
    void declaration();
    void keptInputsAreRead_data();
    void keptInputsAreRead();

private:
    qint64 makeFixture(const QString& base, const QString& change, int keepPercent, const QString& path) const;

    QTemporaryDir m_bases;
};

void TestAviHeader::initTestCase()
{
    QVERIFY(VideoFixtures::makeAvi(m_bases.filePath(QStringLiteral("mjpeg 3 s.avi")), QStringLiteral("mjpeg"), false, 3));
    QVERIFY(VideoFixtures::makeAvi(m_bases.filePath(QStringLiteral("mjpeg 6 s.avi")), QStringLiteral("mjpeg"), false, 6));
    QVERIFY(
        VideoFixtures::makeAvi(m_bases.filePath(QStringLiteral("mjpeg 3 s with sound.avi")), QStringLiteral("mjpeg"), true, 3));
    QVERIFY(makeAudioOnlyAvi(m_bases.filePath(QStringLiteral("ms adpcm 4 s.avi")), QStringLiteral("adpcm_ms"), 4));
    QVERIFY(makeAudioOnlyAvi(m_bases.filePath(QStringLiteral("pcm 4 s.avi")), QStringLiteral("pcm_s16le"), 4));
    QVERIFY(makeMp3Avi(m_bases.filePath(QStringLiteral("mpeg4 3 s with mp3.avi")), true, 3));
    QVERIFY(makeMp3Avi(m_bases.filePath(QStringLiteral("mp3 4 s.avi")), false, 4));
    QVERIFY(write(m_bases.filePath(QStringLiteral("text")), "Duration: 00:00:02.00, start: 0.000000\n"));
}

// Makes the file a row describes at path: a base file, changed, then cut to keepPercent of its
// bytes. Returns how many bytes the whole file declares it has.
qint64 TestAviHeader::makeFixture(const QString& base, const QString& change, int keepPercent, const QString& path) const
{
    QByteArray avi = bytes(m_bases.filePath(base));
    qint64 whole = avi.startsWith("RIFF") ? avi.size() : 0;
    if (change == QLatin1String("frame time 68 ms"))
        put32(avi, body(avi, "avih") + kMicrosecondsPerFrame, 68000);
    if (change == QLatin1String("150 frames"))
        put32(avi, body(avi, "avih") + kTotalFrames, 150);
    if (change == QLatin1String("RIFF declares 80 % more")) {
        whole = avi.size() * 180 / 100;
        put32(avi, 4, quint32(whole - 8));
    }
    if (change == QLatin1String("sound stream marked as 30 s of text")) {
        const qsizetype sound = avi.indexOf("strh", body(avi, "strh")) + 8;
        avi.replace(sound, 4, "txts");
        put32(avi, sound + kStreamLength, get32(avi, sound + kStreamLength) * 10);
    }
    if (change == QLatin1String("MP3 counted in bytes at a quarter of its rate") && !countSoundInBytes(avi, 4))
        return -1;
    if (change == QLatin1String("stream rate a quarter of its blocks'"))
        put32(avi, body(avi, "strh") + 24, get32(avi, body(avi, "strh") + 24) / 4);
    if (change == QLatin1String("first stream list nested 40,000 deep")) {
        avi = nestStreamList(avi, 40000);
        whole = avi.size();
    }
    if (change == QLatin1String("last 3 s dropped"))
        dropLastFrames(avi, 75);
    if (change.startsWith(QLatin1String("OpenDML"))) {
        avi = openDmlLayout(avi, 30, change.contains(QLatin1String("with dmlh")));
        whole = avi.size();
        if (change.endsWith(QLatin1String("first part only")))
            avi.truncate(8 + get32(avi, 4));
    }
    avi.truncate(avi.size() * keepPercent / 100);
    return write(path, avi) ? whole : -1;
}

void TestAviHeader::declaration_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("keepPercent");
    QTest::addColumn<double>("declaredSeconds"); // -1: none
    QTest::addColumn<bool>("cutShort");
    QTest::addColumn<double>("picturesEndSeconds"); // -1: none

    const QString mjpeg3 = QStringLiteral("mjpeg 3 s.avi");
    // 87 blocks of 2036 samples at 44.1 kHz: the encoder fills the last block.
    QTest::newRow("sound only, MS ADPCM") << "ms adpcm 4 s.avi"
                                          << "" << 100 << 4.0166 << false << 4.0166;
    QTest::newRow("sound only, MS ADPCM timed unlike its blocks")
        << "ms adpcm 4 s.avi"
        << "stream rate a quarter of its blocks'" << 100 << -1.0 << false << -1.0;
    QTest::newRow("sound only, PCM") << "pcm 4 s.avi"
                                     << "" << 100 << 4.0 << false << 4.0;
    // 155 frames of 1152 samples at 44.1 kHz, counted in frames as the converter writes them.
    QTest::newRow("sound only, MP3 counted in frames") << "mp3 4 s.avi"
                                                       << "" << 100 << 4.049 << false << 4.049;
    QTest::newRow("sound only, MP3 counted in bytes")
        << "mp3 4 s.avi"
        << "MP3 counted in bytes at a quarter of its rate" << 100 << -1.0 << false << -1.0;
    // A whole DivX file with MP3 was once called damaged: its byte rate made the sound 4 times
    // as long as the pictures. The MPEG-4 encoder writes one frame more than 3 s.
    QTest::newRow("pictures and MP3 counted in bytes at a quarter of its rate")
        << "mpeg4 3 s with mp3.avi"
        << "MP3 counted in bytes at a quarter of its rate" << 100 << 3.04 << false << 3.04;
    QTest::newRow("whole") << mjpeg3 << "" << 100 << 3.0 << false << 3.0;
    QTest::newRow("main header's frame time disagrees") << mjpeg3 << "frame time 68 ms" << 100 << 3.0 << false << 3.0;
    QTest::newRow("main header counts twice the frames") << mjpeg3 << "150 frames" << 100 << 3.0 << false << 3.0;
    QTest::newRow("pictures and sound") << "mjpeg 3 s with sound.avi"
                                        << "" << 100 << 3.0 << false << 3.0;
    QTest::newRow("a text stream does not count") << "mjpeg 3 s with sound.avi"
                                                  << "sound stream marked as 30 s of text" << 100 << 3.0 << false << 3.0;
    QTest::newRow("RIFF declares more than the file holds") << mjpeg3 << "RIFF declares 80 % more" << 100 << 3.0 << true << 3.0;
    QTest::newRow("cut to 55 %") << mjpeg3 << "" << 55 << 3.0 << true << 3.0;
    QTest::newRow("last 3 s dropped frames") << "mjpeg 6 s.avi"
                                             << "last 3 s dropped" << 100 << 6.0 << false << 3.0;
    // The index of an OpenDML file covers its first part: it proves nothing about the rest.
    QTest::newRow("OpenDML with dmlh") << mjpeg3 << "OpenDML with dmlh" << 100 << 3.0 << false << 3.0;
    QTest::newRow("OpenDML without dmlh") << mjpeg3 << "OpenDML" << 100 << 3.0 << false << 3.0;
    QTest::newRow("OpenDML with dmlh cut to 75 %") << mjpeg3 << "OpenDML with dmlh" << 75 << 3.0 << true << 3.0;
    QTest::newRow("OpenDML without dmlh cut to 60 %") << mjpeg3 << "OpenDML" << 60 << 3.0 << true << 3.0;
    // Cut where a part ends, the file is no shorter than its chunks declare: only the length
    // tells, once converted.
    QTest::newRow("OpenDML without its AVIX part") << mjpeg3 << "OpenDML first part only" << 100 << 3.0 << false << 3.0;
    // Read in one pass: copying the header for each level once ran out of memory, and recursing
    // out of stack.
    QTest::newRow("first stream list nested 40,000 deep")
        << mjpeg3 << "first stream list nested 40,000 deep" << 100 << 3.0 << false << 3.0;
    QTest::newRow("not an AVI") << "text"
                                << "" << 100 << -1.0 << false << -1.0;
}

void TestAviHeader::declaration()
{
    QFETCH(QString, base);
    QFETCH(QString, change);
    QFETCH(int, keepPercent);
    QFETCH(double, declaredSeconds);
    QFETCH(bool, cutShort);
    QFETCH(double, picturesEndSeconds);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("source.avi"));
    const qint64 whole = makeFixture(base, change, keepPercent, path);
    QVERIFY(whole >= 0);
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    QVERIFY(fd.get() >= 0);

    const AviHeader::Declaration declaration = AviHeader::read(fd.get());
    const auto seconds = [](std::optional<qint64> us) { return us ? double(*us) / 1e6 : -1.0; };
    QVERIFY2(qAbs(seconds(declaration.durationUs) - declaredSeconds) < 0.001,
             qPrintable(QString::number(seconds(declaration.durationUs))));
    QCOMPARE(declaration.isCutShort(), cutShort);
    QCOMPARE(declaration.heldBytes, whole ? QFileInfo(path).size() : 0);
    if (keepPercent == 100)
        QCOMPARE(declaration.declaredBytes, cutShort ? whole : declaration.heldBytes);
    else // what the chunks up to the cut declare
        QVERIFY(declaration.declaredBytes > declaration.heldBytes && declaration.declaredBytes <= whole);
    QVERIFY2(qAbs(seconds(AviHeader::picturesEndUs(fd.get())) - picturesEndSeconds) < 0.001,
             qPrintable(QString::number(seconds(AviHeader::picturesEndUs(fd.get())))));
}

// Inputs the fuzzers found (scripts/fuzz.sh), each of which once made a reader fail: every
// reader returns, and a length it gives is one that callers can count with.
void TestAviHeader::keptInputsAreRead_data()
{
    QTest::addColumn<QString>("path");
    const QString folder = QFINDTESTDATA("data/fuzz");
    QVERIFY(!folder.isEmpty());
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << QDir(folder).filePath(name);
}

void TestAviHeader::keptInputsAreRead()
{
    QFETCH(QString, path);
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    QVERIFY(fd.get() >= 0);
    constexpr qint64 kCenturyUs = qint64(100) * 366 * 24 * 3600 * 1'000'000;
    const auto sane = [](std::optional<qint64> us) { return !us || (*us >= 0 && *us <= kCenturyUs); };
    const AviHeader::Declaration declaration = AviHeader::read(fd.get());
    QVERIFY(sane(declaration.durationUs));
    QVERIFY(declaration.declaredBytes >= 0);
    QVERIFY(sane(AviHeader::picturesEndUs(fd.get())));
    QVERIFY(Mp4Check::stateOf(fd.get()) != Mp4Check::Mp4State::Empty);
    QVERIFY(sane(Mp4Check::durationUs(fd.get())));
    Mp4Check::mediaIsThere(fd.get());
}

QTEST_GUILESS_MAIN(TestAviHeader)
#include "test_aviheader.moc"
