// The encode against the kinds of AVI file that users have: each source is made by the real
// converter from its test sources, encoded with the program's own argument vector by the real
// converter, and the result examined with ffprobe and by reading its top-level boxes. Then the
// same MP4s with their sample tables damaged, which no run may take for a whole result.
#include "convert/ConverterArguments.h"
#include "convert/ConverterLocation.h"
#include "convert/ExistingResults.h"
#include "convert/Mp4Check.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

// What a kind checks beyond the common properties.
enum Extra {
    NoExtra,
    // The packets equal those of the plain command used before the filters, box order aside.
    SamePacketsAsBefore,
    // The source is interlaced (the fixture is checked), the result shows no combing.
    Deinterlaced,
};

// ffmpeg's own test pictures and tone as inputs, one second long.
QStringList picture(const QString& size, const QString& source = QStringLiteral("testsrc2"), int rate = 25)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("%1=s=%2:r=%3:d=1").arg(source, size).arg(rate)};
}

QStringList tone(int sampleRate = 44100)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=d=1:sample_rate=%1").arg(sampleRate)};
}

QStringList options(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); }

// A kind of source: how ffmpeg makes it, then what its MP4 must hold: the frame size (invalid:
// no video), the sample aspect ratio, and the sample rate of each audio track in order. Every
// MP4 must also be H.264 of at most High profile in yuv420p with AAC audio, about one second
// long, index first.
struct Kind {
    const char* name;
    QStringList make;
    QSize size;
    QString aspect;
    QStringList audio;
    Extra extra = NoExtra;
};

const QList<Kind>& kinds()
{
    const QSize small(64, 48);
    const QString square = QStringLiteral("1:1");
    const QStringList noAudio;
    const QStringList oneTrack{QStringLiteral("44100")};
    static const QList<Kind> list{
        {"camera MJPEG 4:2:2", picture(QStringLiteral("64x48")) + tone() + options("-c:v mjpeg -pix_fmt yuvj422p -c:a pcm_s16le"),
         small, square, oneTrack},
        {"huffyuv 4:2:2", picture(QStringLiteral("64x48")) + options("-c:v huffyuv -pix_fmt yuv422p"), small, square, noAudio},
        {"ffv1 4:4:4", picture(QStringLiteral("64x48")) + options("-c:v ffv1 -pix_fmt yuv444p"), small, square, noAudio},
        {"raw RGB", picture(QStringLiteral("64x48")) + options("-c:v rawvideo -pix_fmt bgr24"), small, square, noAudio},
        {"PNG", picture(QStringLiteral("64x48")) + options("-c:v png"), small, square, noAudio},
        {"MS Video 1", picture(QStringLiteral("64x48")) + options("-c:v msvideo1"), small, square, noAudio},
        {"Cinepak", picture(QStringLiteral("64x48")) + options("-c:v cinepak"), small, square, noAudio},
        // The plain command refused a 4:2:0 picture of odd height and made no MP4 at all.
        {"odd size 100x75, 4:2:0",
         picture(QStringLiteral("100x75"), QStringLiteral("testsrc")) + options("-c:v rawvideo -pix_fmt yuv420p"), QSize(100, 74),
         square, noAudio},
        {"odd size 321x241, 4:4:4, 4:3 pixels",
         picture(QStringLiteral("321x241"), QStringLiteral("testsrc")) + options("-vf setsar=4/3 -c:v ffv1 -pix_fmt yuv444p"),
         QSize(320, 240), QStringLiteral("4:3"), noAudio},
        // Two fields of different moments in each frame, flagged bottom field first, as DV carries them.
        {"DV PAL interlaced",
         picture(QStringLiteral("720x576"), QStringLiteral("testsrc2"), 50) + tone(48000)
             + options("-vf tinterlace=interleave_bottom,setfield=bff,setsar=16/15 -c:v dvvideo -pix_fmt yuv420p -flags +ildct "
                       "-c:a pcm_s16le"),
         QSize(720, 576),
         QStringLiteral("16:15"),
         {QStringLiteral("48000")},
         Deinterlaced},
        {"two audio tracks",
         picture(QStringLiteral("64x48")) + tone() + tone(22050)
             + options("-map 0 -map 1 -map 2 -c:v mpeg4 -c:a:0 libmp3lame -c:a:1 pcm_s16le"),
         small,
         square,
         {QStringLiteral("44100"), QStringLiteral("22050")}},
        {"no audio", picture(QStringLiteral("64x48")) + options("-c:v mpeg4"), small, square, noAudio},
        {"audio only", tone() + options("-c:a libmp3lame"), QSize(), QString(), oneTrack},
        {"already fine: MPEG-4 4:2:0 with MP3",
         picture(QStringLiteral("160x120")) + tone() + options("-c:v mpeg4 -c:a libmp3lame"), QSize(160, 120), square, oneTrack,
         SamePacketsAsBefore},
    };
    return list;
}

struct Ran {
    bool ok = false;
    QByteArray out;
    QByteArray err;
};

// Runs the commands side by side (they are small, and most of their time is start-up) and
// returns each one's result in order.
QList<Ran> runAll(const QList<QStringList>& commands)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& command : commands) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setStandardInputFile(QProcess::nullDevice());
        processes.back()->start(command.first(), command.mid(1));
    }
    QList<Ran> results;
    for (const auto& process : processes) {
        Ran ran;
        ran.ok = process->waitForFinished(120000) && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        ran.out = process->readAllStandardOutput();
        ran.err = process->readAllStandardError();
        results.append(ran);
    }
    return results;
}

Ran run(const QStringList& command) { return runAll({command}).first(); }

// The names of the top-level boxes, in file order.
QStringList topLevelBoxes(const QString& path)
{
    QStringList boxes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    while (file.bytesAvailable() >= 8) {
        const qint64 start = file.pos();
        const QByteArray header = file.read(8);
        quint64 size = qFromBigEndian<quint32>(header.constData());
        if (size == 1) {
            const QByteArray large = file.read(8);
            if (large.size() < 8)
                break;
            size = qFromBigEndian<quint64>(large.constData());
        } else if (size == 0) {
            size = quint64(file.size() - start);
        }
        boxes.append(QString::fromLatin1(header.mid(4, 4)));
        if (size < 8 || !file.seek(start + qint64(size)))
            break;
    }
    return boxes;
}

// Frames that the converter's interlace detector counts as interlaced (either field order).
int interlacedFrames(const QString& converter, const QString& path)
{
    const Ran ran = run({converter, QStringLiteral("-nostats"), QStringLiteral("-i"), path, QStringLiteral("-vf"),
                         QStringLiteral("idet"), QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    const QRegularExpression line(QStringLiteral("Multi frame detection: TFF: *(\\d+) BFF: *(\\d+) Progressive: *(\\d+)"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(ran.err));
    if (!ran.ok || !match.hasMatch())
        return -1;
    return match.captured(1).toInt() + match.captured(2).toInt();
}

// Every packet of every stream (and each stream's header data) with its timing and checksum.
QByteArray packetChecksums(const QString& converter, const QString& path)
{
    return run({converter, QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-map"),
                QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"),
                QStringLiteral("framemd5"), QStringLiteral("-")})
        .out;
}

} // namespace

class TestPlayable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everySourceGivesAPlayableMp4_data();
    void everySourceGivesAPlayableMp4();
    void damagedSampleTablesAreNoWholeMp4_data();
    void damagedSampleTablesAreNoWholeMp4();

private:
    QString source(int kind) const { return m_folder.filePath(QStringLiteral("clip-%1.avi").arg(kind)); }
    // The kind of name the run writes to before the finished file takes its place: nothing in it
    // says MP4, and the index is moved to the front by reading that very file back.
    QString output(int kind) const { return m_folder.filePath(QStringLiteral(".clip-%1.mp4.Ab12Cd.clipwend-part").arg(kind)); }

    QString m_converter;
    QTemporaryDir m_folder;
    QList<Ran> m_made, m_encoded, m_probed;
};

void TestPlayable::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_converter = ConverterLocation::locate().valueOr({});
    QList<QStringList> make, encode, probe;
    for (int kind = 0; kind < kinds().size(); ++kind) {
        make.append(QStringList{m_converter, QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
                    + kinds()[kind].make + QStringList{source(kind)});
        encode.append(ConverterArguments::encode(m_converter, source(kind), 200, output(kind)));
        probe.append({QStringLiteral("ffprobe"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                      QStringLiteral("stream=codec_type,codec_name,profile,pix_fmt,width,height,sample_aspect_ratio,sample_rate"
                                     ":format=format_name,duration"),
                      QStringLiteral("-of"), QStringLiteral("json"), output(kind)});
    }
    m_made = runAll(make);
    m_encoded = runAll(encode);
    m_probed = runAll(probe);
}

void TestPlayable::everySourceGivesAPlayableMp4_data()
{
    QTest::addColumn<int>("kind");
    for (int kind = 0; kind < kinds().size(); ++kind)
        QTest::newRow(kinds()[kind].name) << kind;
}

void TestPlayable::everySourceGivesAPlayableMp4()
{
    QFETCH(int, kind);
    const Kind& expected = kinds()[kind];
    QVERIFY2(m_made[kind].ok, m_made[kind].err.constData());
    QVERIFY2(m_encoded[kind].ok, m_encoded[kind].err.constData());
    QVERIFY2(m_probed[kind].ok, m_probed[kind].err.constData());

    const QJsonObject description = QJsonDocument::fromJson(m_probed[kind].out).object();
    const QJsonObject format = description.value(QStringLiteral("format")).toObject();
    QVERIFY(format.value(QStringLiteral("format_name")).toString().contains(QStringLiteral("mp4")));
    QVERIFY2(qAbs(format.value(QStringLiteral("duration")).toString().toDouble() - 1.0) < 0.2, m_probed[kind].out.constData());

    QStringList videos, audioRates;
    for (const QJsonValue& value : description.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("video")) {
            videos.append(stream.value(QStringLiteral("codec_name")).toString());
            const QString profile = stream.value(QStringLiteral("profile")).toString();
            QVERIFY2((QStringList{QStringLiteral("Constrained Baseline"), QStringLiteral("Baseline"), QStringLiteral("Main"),
                                  QStringLiteral("High")}
                          .contains(profile)),
                     qPrintable(profile));
            QCOMPARE(stream.value(QStringLiteral("pix_fmt")).toString(), QStringLiteral("yuv420p"));
            QCOMPARE(QSize(stream.value(QStringLiteral("width")).toInt(), stream.value(QStringLiteral("height")).toInt()),
                     expected.size);
            QCOMPARE(stream.value(QStringLiteral("sample_aspect_ratio")).toString(), expected.aspect);
        } else if (type == QLatin1String("audio")) {
            QCOMPARE(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
            audioRates.append(stream.value(QStringLiteral("sample_rate")).toString());
        }
    }
    QCOMPARE(videos, expected.size.isValid() ? QStringList{QStringLiteral("h264")} : QStringList());
    QCOMPARE(audioRates, expected.audio);

    const QStringList boxes = topLevelBoxes(output(kind));
    QVERIFY2(boxes.contains(QStringLiteral("moov")) && boxes.contains(QStringLiteral("mdat"))
                 && boxes.indexOf(QStringLiteral("moov")) < boxes.indexOf(QStringLiteral("mdat")),
             qPrintable(boxes.join(QLatin1Char(' '))));

    if (expected.extra == SamePacketsAsBefore) {
        const QString before = m_folder.filePath(QStringLiteral("before.mp4"));
        const Ran plain = run({m_converter, QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), source(kind),
                               QStringLiteral("-y"), QStringLiteral("-b:v"), QStringLiteral("200k"), before});
        QVERIFY2(plain.ok, plain.err.constData());
        const QByteArray packets = packetChecksums(m_converter, before);
        QVERIFY(packets.count('\n') > 40);
        QCOMPARE(packetChecksums(m_converter, output(kind)), packets);
    } else if (expected.extra == Deinterlaced) {
        QVERIFY(interlacedFrames(m_converter, source(kind)) > 20);
        QCOMPARE(interlacedFrames(m_converter, output(kind)), 0);
    }
}

void TestPlayable::damagedSampleTablesAreNoWholeMp4_data()
{
    // Each damages the first track's tables only, and keeps the movie's time: the sound track
    // still leads to real media, and the length still matches the source.
    QTest::addColumn<QString>("damage");
    QTest::newRow("as encoded") << "";
    QTest::newRow("the sizes count one sample more than they list") << "stsz count";
    QTest::newRow("a chunk placed in the index") << "stco into moov";
    QTest::newRow("the times count one sample less") << "stts count";
    QTest::newRow("twice the samples in each chunk") << "stsc samples";
    QTest::newRow("the chunk runs start at chunk 2") << "stsc first";
}

void TestPlayable::damagedSampleTablesAreNoWholeMp4()
{
    QFETCH(QString, damage);
    const int withSound = 0; // camera MJPEG with its sound
    QVERIFY2(m_encoded[withSound].ok, m_encoded[withSound].err.constData());
    QFile encoded(output(withSound));
    QVERIFY(encoded.open(QIODevice::ReadOnly));
    QByteArray mp4 = encoded.readAll();
    // A table's body, after its version and flags; the first track's come first.
    const auto table = [&](const char* type) { return mp4.indexOf(type) + 8; };
    const auto get = [&](qsizetype at) { return qFromBigEndian<quint32>(mp4.constData() + at); };
    const auto put = [&](qsizetype at, quint32 value) { qToBigEndian(value, mp4.data() + at); };
    if (damage == QLatin1String("stsz count"))
        put(table("stsz") + 4, get(table("stsz") + 4) + 1);
    if (damage == QLatin1String("stco into moov"))
        put(table("stco") + 4 + get(table("stco")) / 2 * 4, quint32(mp4.indexOf("moov") + 4));
    if (damage == QLatin1String("stts count"))
        put(table("stts") + 4, get(table("stts") + 4) - 1);
    if (damage == QLatin1String("stsc samples"))
        put(table("stsc") + 8, get(table("stsc") + 8) * 2);
    if (damage == QLatin1String("stsc first"))
        put(table("stsc") + 4, 2);
    const QString damaged = m_folder.filePath(QStringLiteral("damaged.mp4"));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(mp4) == mp4.size());
    file.close();

    const ExistingResults::Mp4Facts facts = ExistingResults::readMp4(damaged);
    QCOMPARE(Mp4Check::stateOf(damaged), Mp4Check::Mp4State::Complete);
    QCOMPARE(facts.state,
             damage.isEmpty() ? ExistingResults::Mp4Facts::State::Whole : ExistingResults::Mp4Facts::State::NotWhole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(Mp4Check::durationUs(encoded.handle()).has_value());
    QCOMPARE(Mp4Check::durationUs(file.handle()), Mp4Check::durationUs(encoded.handle()));
}

QTEST_GUILESS_MAIN(TestPlayable)
#include "test_playable.moc"
