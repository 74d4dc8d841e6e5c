// What the playable-MP4 encode costs against the plain command it replaced
// ("ffmpeg -i SOURCE -y -b:v Nk OUTPUT.mp4") on sources that were already fine: 4:2:0 MPEG-4 of
// even size with MP3 sound. Both run the converter on the same sources at the same bitrate, side
// by side; prints the ratio of the new encode's time to the plain command's.
#include "convert/ConversionRules.h"
#include "convert/ConverterArguments.h"
#include "convert/ConverterLocation.h"
#include "convert/ConverterReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {

double childCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs a command as the conversion run does (stdin from /dev/null, the report discarded here);
// returns its wall and CPU seconds, and stops the benchmark if it failed, so a failing command is
// never timed as if it had worked.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing timed(const QStringList& command)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const double cpu = childCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("failed: %s", qPrintable(command.join(QLatin1Char(' '))));
    return {clock.nsecsElapsed() / 1e9, childCpuSeconds() - cpu};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString converter = ConverterLocation::locate().valueOr({});
    QTemporaryDir folder;
    const QString plainFolder = folder.filePath(QStringLiteral("plain"));
    const QString newFolder = folder.filePath(QStringLiteral("playable"));
    QDir().mkpath(plainFolder);
    QDir().mkpath(newFolder);

    // Twenty two-second 320x240 sources as the conversion benchmark makes them.
    QStringList sources;
    const QString first = folder.filePath(QStringLiteral("fine-1.avi"));
    timed({converter, QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
           QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=s=320x240:r=25:d=2"), QStringLiteral("-f"),
           QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=2"), QStringLiteral("-c:v"),
           QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("4"), QStringLiteral("-c:a"),
           QStringLiteral("libmp3lame"), first});
    sources.append(first);
    for (int i = 2; i <= 20; ++i) {
        sources.append(folder.filePath(QStringLiteral("fine-%1.avi").arg(i)));
        QFile::copy(first, sources.last());
    }

    // The bitrate each source gets at quality 100, from the converter's own report as in a run.
    QList<QStringList> plainCommands, newCommands;
    for (const QString& source : sources) {
        QProcess probe;
        probe.start(converter, ConverterArguments::probe(converter, source).mid(1));
        probe.waitForFinished(-1);
        const qint32 bitrate =
            ConversionRules::targetBitrate(qint32(ConverterReport::bitrateTextOf(probe.readAllStandardError()).toInt()), 100)
                .valueOr(0);
        if (bitrate < 1)
            qFatal("no bitrate for %s", qPrintable(source));
        const QString name = ConversionRules::mp4Name(source);
        plainCommands.append({converter, QStringLiteral("-i"), source, QStringLiteral("-y"), QStringLiteral("-b:v"),
                              QString::number(bitrate) + QLatin1Char('k'), plainFolder + QLatin1Char('/') + name});
        newCommands.append(ConverterArguments::encode(converter, source, bitrate, newFolder + QLatin1Char('/') + name));
    }

    // Each source is encoded both ways back to back, the order changing from source to source and
    // round to round, so a busy moment of the shared machine hits both alike; the figure is the
    // median of the rounds' ratios.
    std::vector<double> wallRatios, cpuRatios;
    for (int round = 0; round < rounds; ++round) {
        Timing plain, playable;
        for (int i = 0; i < sources.size(); ++i) {
            auto add = [](Timing& sum, Timing one) {
                sum.wall += one.wall;
                sum.cpu += one.cpu;
            };
            if ((i + round) % 2 == 0) {
                add(plain, timed(plainCommands[i]));
                add(playable, timed(newCommands[i]));
            } else {
                add(playable, timed(newCommands[i]));
                add(plain, timed(plainCommands[i]));
            }
        }
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("  round %d: new encode %.3f s (CPU %.3f s), plain command %.3f s (CPU %.3f s)\n", round + 1,
                        playable.wall, playable.cpu, plain.wall, plain.cpu);
        wallRatios.push_back(playable.wall / plain.wall);
        cpuRatios.push_back(playable.cpu / plain.cpu);
    }
    std::printf("20 sources of 2 s, new encode / plain command: ratio %.4f (goal at most 1.05); CPU time ratio %.4f\n",
                median(wallRatios), median(cpuRatios));
    return 0;
}
