/*
 * Checks the rules of a conversion run one at a time, each test method reading the rows its _data
 * method adds and calling one rule directly, with no window, converter or files involved.
 * ConversionRules gives the target bitrate, the output path, the final message and the shortfall
 * reason; OutputNames hands out distinct names; ConverterArguments builds the encode's argument
 * list. Each row stands alone: the only shared state touched is the default locale, which
 * shortfallReason sets and restores itself.
 */
#include "WindowRun.h"
#include "convert/ConversionRules.h"
#include "convert/ConverterArguments.h"
#include "convert/OutputNames.h"

#include <QtTest>

using WindowRun::kRequest;

// The rules a conversion run follows, each on its own: the target bitrate, the output's name and
// the names given when several sources want the same one, the converter's arguments, the final
// message, and why an MP4 is no whole copy of its source.
class TestConversionRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void targetBitrate_data();
    void targetBitrate();
    void outputPath_data();
    void outputPath();
    void sameNamesGetTheirOwn_data();
    void sameNamesGetTheirOwn();
    void pathArguments_data();
    void pathArguments();
    void audioKeepsWithinTheSource_data();
    void audioKeepsWithinTheSource();
    void finalMessage();
    void shortfallReason_data();
    void shortfallReason();
};

void TestConversionRules::targetBitrate_data()
{
    QTest::addColumn<int>("probed");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("target");
    // Target is probed × quality / 100: 1047 × 75 / 100 = 785.25, which comes out as 785.
    QTest::newRow("785.25 rounds down") << 1047 << 75 << 785;
    // 1001 × 50 / 100 = 500.5 and 1003 × 50 / 100 = 501.5 go to the even neighbours 500 and 502,
    // so a half does not always round up.
    QTest::newRow("500.5 halves to even") << 1001 << 50 << 500;
    QTest::newRow("501.5 halves to even") << 1003 << 50 << 502;
    QTest::newRow("unreadable") << 0 << 80 << 0;
    // 1 × 40 / 100 = 0.4 rounds to 0, the same target as an unreadable bitrate.
    QTest::newRow("read but scaled below 1") << 1 << 40 << 0;
    QTest::newRow("16-bit limit is no limit") << 32767 << 100 << 32767;
    QTest::newRow("lossless capture") << 184447 << 75 << 138335;
    // 2147483647 × 100 does not fit in a qint32, so these rows pass only if the product is formed
    // in a wider type; 2147483647 × 50 / 100 = 1073741823.5 goes to the even 1073741824.
    QTest::newRow("largest") << 2147483647 << 100 << 2147483647;
    QTest::newRow("largest, halves to even") << 2147483647 << 50 << 1073741824;
}

void TestConversionRules::targetBitrate()
{
    QFETCH(int, probed);
    QFETCH(int, quality);
    QFETCH(int, target);
    // A rule that yields no value compares as -1, which no row expects, so an empty result fails
    // even the rows that expect 0.
    QCOMPARE(ConversionRules::targetBitrate(probed, quality).valueOr(-1), qint32(target));
}

void TestConversionRules::outputPath_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("option"); // 1: to the folder, 2: beside the source, 0: neither
    // The int is split into the two flags at the call below; with both false the rule returns the
    // previous path it is handed.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    // With the beside-the-source option the folder is passed but must not show in the result.
    QTest::newRow("beside the source") << "/videos/clip.avi" << 2 << "/out"
                                       << "/videos/clip.mp4";
    QTest::newRow("to a folder") << "/videos/clip.avi" << 1 << "/out"
                                 << "/out/clip.mp4";
    // A trailing slash on the folder must not double the separator, nor may the root folder "/".
    QTest::newRow("folder with trailing slash") << "/videos/clip.avi" << 1 << "/out/"
                                                << "/out/clip.mp4";
    QTest::newRow("root folder") << "/videos/clip.avi" << 1 << "/"
                                 << "/clip.mp4";
    QTest::newRow("dot in a folder name") << "/my.videos/clip" << 2 << ""
                                          << "/my.videos/my.mp4";
    // Only the last extension is replaced: a.b.avi becomes a.b.mp4.
    QTest::newRow("two dots") << "/v/a.b.avi" << 2 << ""
                              << "/v/a.b.mp4";
    QTest::newRow("neither keeps the previous") << "/videos/clip.avi" << 0 << "/out"
                                                << "/previous.mp4";
}

void TestConversionRules::outputPath()
{
    QFETCH(QString, source);
    QFETCH(int, option);
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(ConversionRules::outputPath(source, option == 1, option == 2, folder, QStringLiteral("/previous.mp4")), expected);
}

void TestConversionRules::sameNamesGetTheirOwn_data()
{
    QTest::addColumn<QStringList>("wanted");
    QTest::addColumn<QStringList>("given");
    QTest::newRow("all different") << QStringList{"/o/a.mp4", "/o/b.mp4"} << QStringList{"/o/a.mp4", "/o/b.mp4"};
    // Repeats get " (2)", " (3)" before the extension, in the order they are claimed.
    QTest::newRow("three cards") << QStringList{"/o/MVI_0001.mp4", "/o/MVI_0001.mp4", "/o/MVI_0001.mp4"}
                                 << QStringList{"/o/MVI_0001.mp4", "/o/MVI_0001 (2).mp4", "/o/MVI_0001 (3).mp4"};
    // Names differing only in letter case clash, yet the second keeps its own spelling with the
    // number added.
    QTest::newRow("letter case counts as the same")
        << QStringList{"/o/MVI_0001.mp4", "/o/mvi_0001.mp4"} << QStringList{"/o/MVI_0001.mp4", "/o/mvi_0001 (2).mp4"};
    // "a (2).mp4" was claimed first, so the second plain "a.mp4" skips (2) and gets (3).
    QTest::newRow("a name already given is skipped")
        << QStringList{"/o/a (2).mp4", "/o/a.mp4", "/o/a.mp4"} << QStringList{"/o/a (2).mp4", "/o/a.mp4", "/o/a (3).mp4"};
    QTest::newRow("other folders keep their names") << QStringList{"/x/a.mp4", "/y/a.mp4"} << QStringList{"/x/a.mp4", "/y/a.mp4"};
}

void TestConversionRules::sameNamesGetTheirOwn()
{
    QFETCH(QStringList, wanted);
    QFETCH(QStringList, given);
    // One OutputNames for the whole row: each claim sees every earlier one, so the order of the
    // list decides who keeps the plain name.
    OutputNames names;
    QStringList claimed;
    for (const QString& name : wanted)
        claimed << names.claim(name);
    QCOMPARE(claimed, given);
}

void TestConversionRules::pathArguments_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("argument");
    QTest::newRow("absolute") << "/v/-y.avi"
                              << "/v/-y.avi";
    // A relative path gets "./" in front so the converter does not read a leading dash as an
    // option.
    QTest::newRow("relative with leading dash") << "-y.avi"
                                                << "./-y.avi";
    // The same prefix keeps a name with a colon from being taken as a protocol such as concat:.
    QTest::newRow("relative with a protocol-like name") << "concat:a.avi"
                                                        << "./concat:a.avi";
}

void TestConversionRules::pathArguments()
{
    QFETCH(QString, path);
    QFETCH(QString, argument);
    QCOMPARE(ConverterArguments::pathArgument(path), argument);
    // The encode hands both paths over in that form: the input after -i, the output last.
    const QStringList encode =
        ConverterArguments::encode(QStringLiteral("/usr/bin/ffmpeg"), path, 785, path + QStringLiteral(".mp4"));
    QCOMPARE(encode.value(encode.indexOf(QStringLiteral("-i")) + 1), argument);
    QCOMPARE(encode.last(), argument + QStringLiteral(".mp4"));
}

void TestConversionRules::audioKeepsWithinTheSource_data()
{
    // Each row's tracks are in source order; a track's place in the list is the number in its
    // -b:a:N option.
    QTest::addColumn<QList<SourceAudio>>("tracks"); // kilobits, channels; 0: not known
    QTest::addColumn<QStringList>("audioArguments");
    const auto cap = [](int track, const char* kilobits) {
        return QStringList{QStringLiteral("-b:a:%1").arg(track), QString::fromLatin1(kilobits)};
    };
    QTest::newRow("silent") << QList<SourceAudio>{} << QStringList{};
    // A track is never given more than its source has: uncompressed stereo is held at 128k, while
    // 64k stereo below stays at 64k.
    QTest::newRow("uncompressed stereo") << QList<SourceAudio>{{1411, 2}} << cap(0, "128k");
    QTest::newRow("stereo below the default") << QList<SourceAudio>{{64, 2}} << cap(0, "64k");
    QTest::newRow("uncompressed mono") << QList<SourceAudio>{{705, 1}} << cap(0, "69k");
    QTest::newRow("mono below the default") << QList<SourceAudio>{{32, 1}} << cap(0, "32k");
    QTest::newRow("five and one") << QList<SourceAudio>{{448, 6}} << cap(0, "341k");
    QTest::newRow("channels unknown") << QList<SourceAudio>{{256, 0}} << cap(0, "128k");
    // With its bitrate unknown a track gets no -b:a option at all, whatever its channels.
    QTest::newRow("bitrate unknown") << QList<SourceAudio>{{0, 2}} << QStringList{};
    // Track 0 is unknown and gets no cap, yet the others keep their own numbers 1 and 2 instead of
    // moving down.
    QTest::newRow("tracks each their own") << QList<SourceAudio>{{0, 2}, {32, 2}, {1411, 2}} << cap(1, "32k") + cap(2, "128k");
}

void TestConversionRules::audioKeepsWithinTheSource()
{
    QFETCH(QList<SourceAudio>, tracks);
    QFETCH(QStringList, audioArguments);
    const QStringList arguments = ConverterArguments::encode(QStringLiteral("ffmpeg"), QStringLiteral("/a.avi"), 785,
                                                             QStringLiteral("/a.mp4"), {}, {}, tracks);
    QStringList seen;
    // Every option starting with -b:a is collected with the value after it, so the row fails on a
    // missing cap and on an extra one alike.
    for (qsizetype i = 0; i < arguments.size(); ++i)
        if (arguments[i].startsWith(QLatin1String("-b:a")))
            seen << arguments[i] << arguments.value(i + 1);
    QCOMPARE(seen, audioArguments);
}

void TestConversionRules::finalMessage()
{
    using namespace ConversionRules;
    // With both lists empty the message is the bare "Done.".
    QCOMPARE(ConversionRules::finalMessage({}, {}), QStringLiteral("Done."));
    // listEntry puts a blank line before each path, which is how two entries end up as
    // "\r\n\r\n/a.avi\r\n\r\n/b.avi".
    const QString two = listEntry(QStringLiteral("/a.avi")) + listEntry(QStringLiteral("/b.avi"));
    QCOMPARE(ConversionRules::finalMessage(two, {}),
             QStringLiteral("Done.\r\n\r\nCould not read bitrate in files: \r\n\r\n/a.avi\r\n\r\n/b.avi") + kRequest);
    // A reason goes on the line under its path, after a single line break.
    const QString failed = listEntry(QStringLiteral("/c.avi"), QStringLiteral("Conversion failed!"));
    QCOMPARE(ConversionRules::finalMessage({}, failed),
             QStringLiteral("Done.\r\n\r\nCould not convert files: \r\n\r\n/c.avi\r\nConversion failed!"));
    // With both lists present the unreadable section with its request comes first and the
    // unconverted one follows.
    QCOMPARE(ConversionRules::finalMessage(two, failed),
             QStringLiteral("Done.\r\n\r\nCould not read bitrate in files: \r\n\r\n/a.avi\r\n\r\n/b.avi") + kRequest
                 + QStringLiteral("\r\n\r\nCould not convert files: \r\n\r\n/c.avi\r\nConversion failed!"));
}

void TestConversionRules::shortfallReason_data()
{
    // Durations are in microseconds; -1 is turned into an empty optional before the call.
    QTest::addColumn<qint64>("declaredUs"); // -1: unknown
    QTest::addColumn<qint64>("producedUs");
    QTest::addColumn<qint64>("heldBytes");
    QTest::addColumn<qint64>("declaredBytes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QLocale>("locale"); // the default locale: the user's in the window, C on the command line
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    // Held and declared bytes both equal whole in a row when the file is not cut short, so only
    // the duration can give a reason.
    const qint64 whole = 3'600'000;
    // Short by up to 1 s, or 2 % of a long source, is the container's timing.
    QTest::newRow("1 s short") << qint64(10'000'000) << qint64(9'000'000) << whole << whole << QString() << c;
    // 10 s declared and 8.9 s produced is 1.1 s short, past the 1 s margin, so a reason is given.
    QTest::newRow("more than 1 s short") << qint64(10'000'000) << qint64(8'900'000) << whole << whole
                                         << QStringLiteral("8.9 s of 10.0 s; the source is damaged") << c;
    QTest::newRow("2 % of 100 s short") << qint64(100'000'000) << qint64(98'000'000) << whole << whole << QString() << c;
    QTest::newRow("length unknown") << qint64(-1) << qint64(1'000'000) << whole << whole << QString() << c;
    // Only 0.5 s short, within the margin, yet 2000000 of 3600000 bytes held is enough for a
    // reason.
    QTest::newRow("cut short, nearly as long")
        << qint64(2'200'000) << qint64(1'700'000) << qint64(2'000'000) << whole
        << QStringLiteral("1.7 s of 2.2 s; the file is cut short: it holds 2000000 of 3600000 bytes") << c;
    QTest::newRow("cut short, length unknown") << qint64(-1) << qint64(1'700'000) << qint64(2'000'000) << whole
                                               << QStringLiteral("The file is cut short: it holds 2000000 of 3600000 bytes") << c;
    // The German rows show durations and byte counts follow the default locale: decimal comma, dot
    // between thousands.
    QTest::newRow("German, short") << qint64(10'000'000) << qint64(4'400'000) << whole << whole
                                   << QStringLiteral("4,4 s of 10,0 s; the source is damaged") << german;
    QTest::newRow("German, cut short") << qint64(2'200'000) << qint64(1'700'000) << qint64(2'000'000) << whole
                                       << QStringLiteral(
                                              "1,7 s of 2,2 s; the file is cut short: it holds 2.000.000 of 3.600.000 bytes")
                                       << german;
    QTest::newRow("German, cut short, length unknown")
        << qint64(-1) << qint64(1'700'000) << qint64(2'000'000) << whole
        << QStringLiteral("The file is cut short: it holds 2.000.000 of 3.600.000 bytes") << german;
}

void TestConversionRules::shortfallReason()
{
    QFETCH(qint64, declaredUs);
    QFETCH(qint64, producedUs);
    QFETCH(qint64, heldBytes);
    QFETCH(qint64, declaredBytes);
    QFETCH(QString, reason);
    QFETCH(QLocale, locale);
    // The default is saved and put back before QCOMPARE, which returns early on a mismatch, so a
    // failing row cannot leave German for the next rows.
    const QLocale before;
    QLocale::setDefault(locale);
    const auto declared = declaredUs < 0 ? std::nullopt : std::optional<qint64>(declaredUs);
    const QString given = ConversionRules::shortfallReason(declared, producedUs, heldBytes, declaredBytes);
    QLocale::setDefault(before);
    QCOMPARE(given, reason);
}

QTEST_MAIN(TestConversionRules)
#include "test_conversionrules.moc"
