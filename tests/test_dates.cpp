/*
 * Checks how recording dates travel from an AVI to its MP4: RecordingDate's reading of the
 * converter's report lines, the creation_time argument ConverterArguments builds, and, end to end,
 * the dates and mode of the MP4 the built program writes. Sources are ffmpeg's test pattern,
 * tagged through output options or given an IDIT chunk patched into the header, then stamped with
 * fixed file times. initTestCase must run first, since it fixes the zone, the umask and the
 * untagged AVI later rows reuse. creationTimeArgument swaps in a database zone for its own run and
 * puts the fixed zone back on every exit.
 */
#include "CommandLineRun.h"
#include "VideoFixtures.h"
#include "convert/ConverterArguments.h"
#include "convert/RecordingDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

// The MP4 stands in for its source: it carries the clip's recording date as its creation time
// (when it can hold it exactly) and the source's file times, and a replaced MP4 keeps its
// permission bits. The built program converts as a user runs it, with the real converter on AVIs
// the test makes.
class TestDates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void readsRecordingDate_data();
    void readsRecordingDate();
    void creationTimeArgument_data();
    void creationTimeArgument();
    void mp4KeepsTheSourcesDates_data();
    void mp4KeepsTheSourcesDates();
    void replacedMp4KeepsItsMode_data();
    void replacedMp4KeepsItsMode();

private:
    // Runs the built program on one source into outputFolder and returns its exit status, with TZ
    // passed on so the child reads local dates in the same zone as the test.
    int convert(const QString& source, const QString& outputFolder);

    // Holds the shared untagged AVI and the link targets of replacedMp4KeepsItsMode; also the
    // first folder each CommandLineRun gets.
    QTemporaryDir m_temp;
    QTemporaryDir m_config;
    QString m_untagged;
};

namespace {

// Central European time without a zone database: one hour ahead of UTC in November, so a date
// read as local time shows plainly in its UTC form.
const char* const kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

const timespec kAccessed{1262401445, 500000000};                            // 2010-01-02T03:04:05.5Z
const timespec kModified{1299215167, 250000000};                            // 2011-03-04T05:06:07.25Z
// Whole seconds only: the quarter second of kModified is dropped, so the fraction reads as zeros
// rather than .25.
const QString kModifiedUtc = QStringLiteral("2011-03-04T05:06:07.000000Z"); // as an MP4 holds it

// Makes a one-second 160x120 test pattern at 25 frames per second; outputOptions sit before the
// path so they act on the output, such as a date tag. False on a crash, a nonzero exit or no
// finish within 60 seconds.
bool makeAvi(const QString& path, const QStringList& outputOptions = {})
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                             QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=s=160x120:r=25:d=1"),
                             QStringLiteral("-c:v"), QStringLiteral("mpeg4")}
                     + outputOptions + QStringList{path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// Cameras write their clock into an IDIT chunk, which the converter's AVI writer never does: the
// first padding chunk of the header becomes IDIT followed by a shorter padding chunk, so no
// offset in the file moves.
bool writeIditChunk(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const auto littleEndian = [](quint32 value) {
        QByteArray word(4, 0);
        for (int i = 0; i < 4; ++i)
            word[i] = char((value >> (8 * i)) & 0xff);
        return word;
    };
    // Pads the text to an even length, and adds two NULs when it already is even: the 25 bytes of
    // the camera row become a 26-byte body.
    const QByteArray body = text + QByteArray(2 - text.size() % 2, '\0');
    const qsizetype junk = bytes.indexOf("JUNK");
    // Uses the first JUNK found and needs its 8-byte header in the file to read its size.
    if (junk < 0 || junk + 8 > bytes.size())
        return false;
    const quint32 junkSize = quint32(uchar(bytes[junk + 4])) | quint32(uchar(bytes[junk + 5])) << 8
        | quint32(uchar(bytes[junk + 6])) << 16 | quint32(uchar(bytes[junk + 7])) << 24;
    // The IDIT header and body come out of the padding's room, so IDIT, JUNK and their payloads
    // add up to 8 + junkSize bytes, exactly the old chunk; a text too long for the padding fails
    // here.
    const qsizetype restSize = qsizetype(junkSize) - body.size() - 8;
    if (restSize < 0)
        return false;
    const QByteArray chunks = "IDIT" + littleEndian(quint32(body.size())) + body + "JUNK" + littleEndian(quint32(restSize))
        + QByteArray(restSize, '\0');
    // Overwrites the old chunk byte for byte, so the file keeps its length.
    bytes.replace(junk, chunks.size(), chunks);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

bool setTimes(const QString& path, const timespec& accessed, const timespec& modified)
{
    // Access time first, then modification, as utimensat takes them; flags 0 follows a symlink.
    const timespec both[2] = {accessed, modified};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), both, 0) == 0;
}

// The creation time players and galleries read, from the movie header.
QString creationTimeOf(const QString& mp4)
{
    return VideoFixtures::probedValue(mp4, QStringLiteral("format_tags=creation_time"));
}

// Lets QVERIFY compare the stat fields with the fixed times, seconds and nanoseconds both.
bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

} // namespace

void TestDates::initTestCase()
{
    // Fixes the zone, applies it with tzset, and fixes the umask so a new MP4's mode does not
    // depend on the caller's shell; the 0644 row relies on it.
    qputenv("TZ", kZone);
    ::tzset();
    ::umask(022);
    // Built once for every row of replacedMp4KeepsItsMode.
    m_untagged = m_temp.filePath(QStringLiteral("untagged.avi"));
    QVERIFY(makeAvi(m_untagged));
}

int TestDates::convert(const QString& source, const QString& outputFolder)
{
    return CommandLineRun(m_temp.path(), m_config.path())
        .set(QStringLiteral("TZ"), QString::fromLatin1(kZone))
        .convert({QStringLiteral("--output-folder"), outputFolder, source})
        .status;
}

void TestDates::readsRecordingDate_data()
{
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<QString>("recorded"); // UTC; empty for none

    // Lines shaped like the converter's listing of an input; tag pads each key to 16 columns as
    // that listing does.
    const QString input = QStringLiteral("Input #0, avi, from '/dev/fd/3':");
    const QString metadata = QStringLiteral("  Metadata:");
    const QString duration = QStringLiteral("  Duration: 00:00:01.00, start: 0.000000, bitrate: 556 kb/s");
    const QString stream = QStringLiteral("  Stream #0:0: Video: mpeg4, yuv420p, 160x120, 525 kb/s, 25 fps");
    const auto tag = [](const char* key, const char* value) {
        return QStringLiteral("    %1: %2").arg(QString::fromLatin1(key).leftJustified(16), QString::fromLatin1(value));
    };
    // The zone is one hour ahead in November, so 10:15 local is 09:15 UTC; creation_time wins over
    // date.
    QTest::newRow("IDIT as the converter shows it: camera's local time")
        << QStringList{input, metadata, tag("creation_time", "2009-11-12 10:15:00"), tag("date", "2009-11-12"), duration}
        << "2009-11-12T09:15:00.000Z";
    QTest::newRow("ICRD, the day alone: local midnight")
        << QStringList{input, metadata, tag("date", "2009-11-12"), duration} << "2009-11-11T23:00:00.000Z";
    // In July the zone is two hours ahead, so 12:00 local is 10:00 UTC.
    QTest::newRow("summer time") << QStringList{input, metadata, tag("date", "2009:07:01 12:00:00"), duration}
                                 << "2009-07-01T10:00:00.000Z";
    QTest::newRow("a date in UTC stays") << QStringList{input, metadata, tag("creation_time", "2009-11-12T10:15:00.500000Z")}
                                         << "2009-11-12T10:15:00.500Z";
    // An explicit offset overrides the zone: 10:15 at -05:00 is 15:15 UTC.
    QTest::newRow("a date with its zone") << QStringList{input, metadata, tag("date", "2009-11-12T10:15:00-05:00")}
                                          << "2009-11-12T15:15:00.000Z";
    QTest::newRow("the AVI's own text in a tag")
        << QStringList{input, metadata, tag("date", "THU NOV 12 10:15:00 2009")} << "2009-11-12T09:15:00.000Z";
    QTest::newRow("a clock never set falls back to date")
        << QStringList{input, metadata, tag("creation_time", "0000:00:00 00:00:00"), tag("date", "2009/11/12 10:15")}
        << "2009-11-12T09:15:00.000Z";
    QTest::newRow("text that is no date") << QStringList{input, metadata, tag("date", "Christmas")} << "";
    // The creation_time sits under the stream's own Metadata, indented deeper, after the Stream
    // line, so it must not count.
    QTest::newRow("a stream's date is not the file's")
        << QStringList{input,
                       metadata,
                       tag("software", "Lavf59.27.100"),
                       duration,
                       stream,
                       QStringLiteral("    Metadata:"),
                       QStringLiteral("      creation_time   : 2009-11-12T10:15:00.000000Z")}
        << "";
    // Without the Input line the tags that follow are not taken.
    QTest::newRow("no input, no date") << QStringList{metadata, tag("date", "2009-11-12")} << "";
}

void TestDates::readsRecordingDate()
{
    QFETCH(QStringList, report);
    QFETCH(QString, recorded);
    RecordingDate::TagRule rule;
    for (const QString& line : report)
        rule.take(line.toUtf8());
    const std::optional<QDateTime> date = rule.recorded();
    // Compares the text form, so a missing date compares as an empty string.
    QCOMPARE(date ? RecordingDate::creationTimeText(*date) : QString(), recorded);
}

void TestDates::creationTimeArgument_data()
{
    QTest::addColumn<QString>("tag");      // the source's date tag; empty: the file's time instead
    QTest::addColumn<qint64>("fileTime");  // seconds since 1970 UTC
    QTest::addColumn<QString>("argument"); // the creation time the converter is given; empty for none

    // An MP4 holds whole seconds since 1904-01-01T00:00:00Z in 32 bits; anything else would be
    // stored wrapped round into a wrong date.
    QTest::newRow("file time at the first second an MP4 holds") << "" << qint64(-2082844800) << "1904-01-01T00:00:00.000Z";
    QTest::newRow("file time a second earlier") << "" << qint64(-2082844801) << "";
    // 32 bits hold at most 4294967295 seconds; added to -2082844800 that gives 2212122495.
    QTest::newRow("file time at the last second an MP4 holds") << "" << qint64(2212122495) << "2040-02-06T06:28:15.000Z";
    QTest::newRow("file time a second later") << "" << qint64(2212122496) << "";
    QTest::newRow("file time in 2300") << "" << qint64(10413792000) << "";
    QTest::newRow("tag within the last second") << "2040-02-06T06:28:15.999Z" << qint64(0) << "2040-02-06T06:28:15.999Z";
    QTest::newRow("tag at the first second past it") << "2040-02-06T06:28:16Z" << qint64(0) << "";
    // Still one hour ahead in February, so 07:28:15 local is the last second, 06:28:15 UTC.
    QTest::newRow("local time of the last second") << "2040-02-06 07:28:15" << qint64(0) << "2040-02-06T06:28:15.000Z";
    QTest::newRow("ICRD, the day after") << "2040-02-07" << qint64(0) << "";
    QTest::newRow("ICRD in 2150") << "2150-06-01" << qint64(0) << "";
    // Midnight-thirty local is 23:30 on the last day of 1903 in UTC, before the first second.
    QTest::newRow("local new year 1904, still 1903 in UTC") << "1904-01-01 00:30:00" << qint64(0) << "";
    // 02:30 does not exist that night; moved on by the hour it becomes 03:30 summer time, 01:30
    // UTC.
    QTest::newRow("summer time gap: moved on by the gap") << "2021-03-28 02:30:00" << qint64(0) << "2021-03-28T01:30:00.000Z";
    QTest::newRow("AVI text in the gap") << "SUN MAR 28 02:59:59 2021" << qint64(0) << "2021-03-28T01:59:59.000Z";
    // 03:00 summer time is 01:00 UTC, earlier than the 01:59:59 the in-gap row gives.
    QTest::newRow("the gap's end") << "2021-03-28 03:00:00" << qint64(0) << "2021-03-28T01:00:00.000Z";
    QTest::newRow("just before the gap") << "2021-03-28 01:59:59" << qint64(0) << "2021-03-28T00:59:59.000Z";
}

void TestDates::creationTimeArgument()
{
    QFETCH(QString, tag);
    QFETCH(qint64, fileTime);
    QFETCH(QString, argument);
    // A zone from the database, with its real history and its real gaps.
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    // A guard rather than a last statement, so a failing QVERIFY or QCOMPARE, which returns early,
    // still restores the fixed zone.
    const auto restoreZone = qScopeGuard([] {
        qputenv("TZ", kZone);
        ::tzset();
    });
    // A tag that does not parse gives an invalid date and fails the QVERIFY below, so every row's
    // tag must parse; an empty argument has to come from encode itself.
    const QDateTime when = tag.isEmpty() ? RecordingDate::fromFileTime(timespec{time_t(fileTime), 0})
                                         : RecordingDate::parse(tag).value_or(QDateTime());
    QVERIFY(when.isValid());

    const QStringList arguments =
        ConverterArguments::encode(QStringLiteral("ffmpeg"), QStringLiteral("in.avi"), 1000, QStringLiteral("out.mp4"), {}, when);
    QStringList metadata;
    // Takes each value after -metadata; i + 1 < size keeps a trailing -metadata from reading past
    // the end.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("-metadata"))
            metadata << arguments[i + 1];
    QCOMPARE(metadata, argument.isEmpty() ? QStringList() : QStringList{QStringLiteral("creation_time=") + argument});
}

void TestDates::mp4KeepsTheSourcesDates_data()
{
    QTest::addColumn<QStringList>("tags"); // the converter's options that tag the source
    QTest::addColumn<QByteArray>("idit");  // the source's IDIT chunk; none when empty
    QTest::addColumn<QString>("creationTime");

    QTest::newRow("IDIT chunk: the camera's local clock")
        << QStringList() << QByteArray("THU NOV 12 10:15:00 2009\n") << "2009-11-12T09:15:00.000000Z";
    QTest::newRow("ICRD chunk: the day alone") << QStringList{QStringLiteral("-metadata"), QStringLiteral("date=2009-11-12")}
                                               << QByteArray() << "2009-11-11T23:00:00.000000Z";
    // With no tag, the modification time set by setTimes becomes the creation time.
    QTest::newRow("untagged: the file's modification time") << QStringList() << QByteArray() << kModifiedUtc;
    QTest::newRow("ICRD after 2040: none rather than a wrong one")
        << QStringList{QStringLiteral("-metadata"), QStringLiteral("date=2150-06-01")} << QByteArray() << "";
}

void TestDates::mp4KeepsTheSourcesDates()
{
    QFETCH(QStringList, tags);
    QFETCH(QByteArray, idit);
    QFETCH(QString, creationTime);
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("MVI_0001.AVI"));
    // The tags go to ffmpeg as output options, giving the source an ICRD date.
    QVERIFY(makeAvi(source, tags));
    if (!idit.isEmpty())
        QVERIFY(writeIditChunk(source, idit));
    QVERIFY(setTimes(source, kAccessed, kModified));

    // The MP4 goes next to its source in the same temporary folder.
    QCOMPARE(convert(source, folder.path()), 0);
    const QString mp4 = folder.filePath(QStringLiteral("MVI_0001.mp4"));
    // The times first: reading the MP4 may move its access time.
    struct stat info {};
    // stat follows a link, so these are the times of the file the MP4 name leads to.
    QCOMPARE(::stat(QFile::encodeName(mp4).constData(), &info), 0);
    QVERIFY(info.st_atim == kAccessed);
    QVERIFY(info.st_mtim == kModified);
    // Proves the MP4 is readable before its creation time is compared, so an unreadable file
    // cannot pass the row that expects none.
    QVERIFY(!VideoFixtures::probedValue(mp4, QStringLiteral("format=format_name")).isEmpty());
    QCOMPARE(creationTimeOf(mp4), creationTime);
}

void TestDates::replacedMp4KeepsItsMode_data()
{
    QTest::addColumn<QString>("older"); // what holds the MP4's name before the run
    QTest::addColumn<int>("olderMode");
    QTest::addColumn<int>("mode");

    // Mode 0 is unused when nothing holds the name.
    QTest::newRow("none: a new file's mode") << "" << 0 << 0644;
    QTest::newRow("a private MP4 stays private") << "file" << 0600 << 0600;
    QTest::newRow("a group-readable MP4 stays so") << "file" << 0640 << 0640;
    QTest::newRow("set-id bits are not taken") << "file" << 04750 << 0750;
    QTest::newRow("a link says nothing about ours") << "link" << 0600 << 0644;
}

void TestDates::replacedMp4KeepsItsMode()
{
    QFETCH(QString, older);
    QFETCH(int, olderMode);
    QFETCH(int, mode);
    QTemporaryDir out;
    const QString mp4 = out.filePath(QStringLiteral("untagged.mp4"));
    const QString elsewhere = m_temp.filePath(QStringLiteral("elsewhere.mp4"));
    if (older == QLatin1String("file")) {
        QVERIFY(QFile(mp4).open(QIODevice::WriteOnly));
        // chmod after creating, since the umask would trim a mode given at creation.
        QCOMPARE(::chmod(QFile::encodeName(mp4).constData(), mode_t(olderMode)), 0);
    } else if (older == QLatin1String("link")) {
        QVERIFY(QFile(elsewhere).open(QIODevice::WriteOnly));
        QCOMPARE(::chmod(QFile::encodeName(elsewhere).constData(), mode_t(olderMode)), 0);
        // The name is a symlink to a file in m_temp, outside the output folder.
        QVERIFY(QFile::link(elsewhere, mp4));
    }

    QCOMPARE(convert(m_untagged, out.path()), 0);
    struct stat info {};
    // lstat, so a symlink left in place fails S_ISREG instead of showing its target's mode.
    QCOMPARE(::lstat(QFile::encodeName(mp4).constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    // Keeps the set-id bits in the mask, so the 04750 row would catch them carried over.
    QCOMPARE(int(info.st_mode & 07777), mode);
    if (older == QLatin1String("link")) {
        // The target still empty shows the MP4 was not written through the link; it is removed
        // because m_temp outlives the row.
        QCOMPARE(QFileInfo(elsewhere).size(), 0);
        QVERIFY(QFile::remove(elsewhere));
    }
}

QTEST_GUILESS_MAIN(TestDates)
#include "test_dates.moc"
