// Peak memory of one bitrate probe whose converter floods its error stream, against one whose
// converter says only what a probe needs. The report is read in bounded memory, so the two peaks
// must stay within 10 MB of each other however much the converter prints.
//
// Usage: bench_probe_memory FAKE_CONVERTER [FLOOD_BYTES]   (default 100,000,000)
// Each case runs in a process of its own (this program started again with "--case"), so the peaks
// are separate and the first case's heap does not hide the second's.
#include "PeakMemory.h"
#include "convert/BitrateProbe.h"
#include "convert/ConversionSetup.h"
#include "convert/ConverterWait.h"
#include "convert/WorkFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kBitrate = 1047;

// One probe of a fake source; prints the process's peak resident kB. A probe that does not read
// the bitrate ends the benchmark: a probe that gave up early is no measure of one that worked.
int runCase(const QString& converter, long floodBytes)
{
    QTemporaryDir temp;
    if (!temp.isValid())
        qFatal("no temporary folder");
    qputenv("TEMP", QFile::encodeName(temp.path()));
    ConversionSetup setup{converter, WorkFolder::prepare().valueOr({})};

    // The fake converter's instructions are its "source".
    const QString source = temp.path() + QStringLiteral("/clip.avi");
    QFile instructions(source);
    if (!instructions.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(source));
    instructions.write("report=Input #0, avi, from 'clip.avi':\n"
                       "report=  Duration: 00:01:23.40, start: 0.000000, bitrate: 1047 kb/s\n"
                       "report=  Stream #0:0: Video: mpeg4, yuv420p, 320x240, 900 kb/s, 25 fps\n");
    instructions.write("flood=" + QByteArray::number(qlonglong(floodBytes)) + '\n');
    instructions.close();

    ConverterWait wait;
    const qint32 bitrate = BitrateProbe::probe(source, setup, wait).bitrate;
    if (bitrate != kBitrate)
        qFatal("the probe read %d kb/s instead of %d", int(bitrate), kBitrate);
    std::printf("%ld\n", peakResidentKilobytes());
    return 0;
}

long peakOfCase(const QString& converter, long floodBytes)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), converter, QString::number(floodBytes)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("the probe with %ld bytes of converter output failed", floodBytes);
    bool ok = false;
    const long peak = child.readAllStandardOutput().trimmed().toLong(&ok);
    if (!ok || peak <= 0)
        qFatal("no peak memory from the probe with %ld bytes of converter output", floodBytes);
    return peak;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--case"))
        return runCase(arguments[2], arguments[3].toLong());
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::fprintf(stderr, "usage: bench_probe_memory FAKE_CONVERTER [FLOOD_BYTES]\n");
        return 2;
    }
    const QString converter = arguments[1];
    const long flood = arguments.size() == 3 ? arguments[2].toLong() : 100'000'000L;

    const long normal = peakOfCase(converter, 0);
    const long flooded = peakOfCase(converter, flood);
    const double differenceMb = (flooded - normal) / 1024.0;
    std::printf("probe peak memory, normal report:          %7.1f MB\n", normal / 1024.0);
    std::printf("probe peak memory, %5.0f MB on its stderr:  %7.1f MB\n", flood / 1e6, flooded / 1024.0);
    std::printf("difference: %.1f MB (goal at most 10 MB)\n", differenceMb);
    return 0;
}
