// `clipwend --convert --jobs 2` against the plain sequential shell loop of the same probe and
// encode commands, on 20 two-second 320x240 sources, side by side in one run. Prints the ratio of
// the wall times (goal at most 0.60) and the ratio to the floor the processor sets, the loop's
// user plus system seconds divided by the number of cores (goal at most 1.08). For reference it
// prints the same two ratios for the loop split in two halves that run side by side, which is
// what the machine allows a plain script on two cores, and how busy the cores were during the
// clipwend run (its whole tree's processor time over wall time times cores). Then the peak
// memory of the clipwend process with 1,000 sources listed (goal under 40 MB), with our fake
// converter so that 1,000 conversions take seconds.
#include "convert/ConverterArguments.h"
#include "convert/ConverterLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Timing {
    double wall = 0;
    double cpu = 0;
    long peakKilobytes = 0;
};

// The peak resident memory of a running process so far, in kilobytes.
long peakOf(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Runs the program with its whole tree of processes measured: wall time, the user and system time
// of every process it waited for, and its own peak memory (read until it ends).
Timing run(const QStringList& command, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    rusage before{};
    ::getrusage(RUSAGE_CHILDREN, &before);
    QElapsedTimer clock;
    clock.start();
    process.start(command.first(), command.mid(1));
    process.waitForStarted();
    Timing timing;
    while (!process.waitForFinished(20))
        timing.peakKilobytes = qMax(timing.peakKilobytes, peakOf(pid_t(process.processId())));
    timing.wall = clock.nsecsElapsed() / 1e9;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("failed: %s", qPrintable(command.join(QLatin1Char(' '))));
    rusage after{};
    ::getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    timing.cpu = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
    return timing;
}

QString quoted(const QString& word)
{
    QString text = word;
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The loop a user would write: probe, pick the bitrate out of the report, encode at it.
QString shellLoop(const QString& converter, const QStringList& sources, const QString& out)
{
    QString script = QStringLiteral("set -e\n");
    for (const QString& source : sources) {
        QStringList probe;
        for (const QString& word : ConverterArguments::probe(converter, source))
            probe << quoted(word);
        QStringList encode;
        const QString output = out + QLatin1Char('/') + QFileInfo(source).completeBaseName() + QStringLiteral(".mp4");
        for (const QString& word : ConverterArguments::encode(converter, source, 12345, output))
            encode << (word == QLatin1String("12345k") ? QStringLiteral("\"${b}k\"") : quoted(word));
        script += QStringLiteral("b=$(%1 2>&1 | sed -n 's/.*bitrate: \\([0-9]*\\) kb\\/s.*/\\1/p' | tail -n 1)\n")
                      .arg(probe.join(QLatin1Char(' ')));
        script += encode.join(QLatin1Char(' ')) + QStringLiteral(" 2>/dev/null\n");
    }
    return script;
}

QString writeScript(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) != text.toUtf8().size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The sequential loop over every other source, twice, side by side: a hand-made two-way run.
QString twoLoops(const QString& folder, const QString& converter, const QStringList& sources, const QString& out)
{
    QStringList halves[2];
    for (qsizetype index = 0; index < sources.size(); ++index)
        halves[index % 2] << sources.at(index);
    const QString first = writeScript(folder + QStringLiteral("/half-1.sh"), shellLoop(converter, halves[0], out));
    const QString second = writeScript(folder + QStringLiteral("/half-2.sh"), shellLoop(converter, halves[1], out));
    return writeScript(
        folder + QStringLiteral("/halves.sh"),
        QStringLiteral("/bin/bash %1 & /bin/bash %2 || exit 1\nwait $! || exit 1\n").arg(quoted(first), quoted(second)));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void makeSource(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=s=320x240:r=25:d=2"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=2"),
                  QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-b:v"), QStringLiteral("800k"),
                  QStringLiteral("-c:a"), QStringLiteral("mp3"), QStringLiteral("-shortest"), path});
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
        qFatal("cannot make %s", qPrintable(path));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString clipwend = QStringLiteral(CLIPWEND_BINARY);
    const QString converter = ConverterLocation::locate().valueOr({});
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int cores = QThread::idealThreadCount();

    QTemporaryDir work;
    const QString sources = work.filePath(QStringLiteral("sources"));
    QDir().mkpath(sources);
    QStringList paths;
    for (int i = 1; i <= 20; ++i) {
        paths << QStringLiteral("%1/clip %2.avi").arg(sources).arg(i, 2, 10, QLatin1Char('0'));
        makeSource(paths.last());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TEMP"), work.filePath(QStringLiteral("temp")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
    QDir().mkpath(work.filePath(QStringLiteral("temp")));

    std::vector<double> wallRatios;
    std::vector<double> floorRatios;
    std::vector<double> halvesWallRatios;
    std::vector<double> halvesFloorRatios;
    std::vector<double> busyShares;
    for (int round = 0; round < rounds; ++round) {
        const QString loopOut = work.filePath(QStringLiteral("loop-%1").arg(round));
        const QString halvesOut = work.filePath(QStringLiteral("halves-%1").arg(round));
        const QString ourOut = work.filePath(QStringLiteral("clipwend-%1").arg(round));
        for (const QString& folder : {loopOut, halvesOut, ourOut})
            QDir().mkpath(folder);
        const QStringList loop{QStringLiteral("/bin/bash"),
                               writeScript(work.filePath(QStringLiteral("loop.sh")), shellLoop(converter, paths, loopOut))};
        const QStringList halves{QStringLiteral("/bin/bash"), twoLoops(work.path(), converter, paths, halvesOut)};
        const QStringList ours{clipwend,
                               QStringLiteral("--convert"),
                               QStringLiteral("--quiet"),
                               QStringLiteral("--jobs"),
                               QStringLiteral("2"),
                               QStringLiteral("--quality"),
                               QStringLiteral("100"),
                               QStringLiteral("--output-folder"),
                               ourOut,
                               sources};
        // Which side goes first turns round by round, so none always meets a warm or a cold cache.
        const std::vector<QStringList> order = round % 2 == 0 ? std::vector{loop, ours, halves} : std::vector{halves, ours, loop};
        std::vector<Timing> timings;
        for (const QStringList& command : order)
            timings.push_back(run(command, environment));
        const Timing& loopTiming = round % 2 == 0 ? timings[0] : timings[2];
        const Timing& halvesTiming = round % 2 == 0 ? timings[2] : timings[0];
        const Timing& ourTiming = timings[1];
        const double floor = loopTiming.cpu / cores;
        wallRatios.push_back(ourTiming.wall / loopTiming.wall);
        floorRatios.push_back(ourTiming.wall / floor);
        halvesWallRatios.push_back(halvesTiming.wall / loopTiming.wall);
        halvesFloorRatios.push_back(halvesTiming.wall / floor);
        busyShares.push_back(ourTiming.cpu / (ourTiming.wall * cores));
        std::printf("round %d: loop %.2f s (cpu %.2f s), clipwend --jobs 2 %.2f s (cpu %.2f s), two loops %.2f s (cpu "
                    "%.2f s), floor %.2f s\n",
                    round + 1, loopTiming.wall, loopTiming.cpu, ourTiming.wall, ourTiming.cpu, halvesTiming.wall,
                    halvesTiming.cpu, floor);
    }
    std::printf("clipwend --convert --jobs 2 / sequential loop: %.3f (goal <= 0.60)\n", median(wallRatios));
    std::printf("clipwend --convert --jobs 2 / processor floor (loop cpu / %d cores): %.3f (goal <= 1.08)\n", cores,
                median(floorRatios));
    std::printf("for reference, two loops side by side / sequential loop: %.3f; / processor floor: %.3f\n",
                median(halvesWallRatios), median(halvesFloorRatios));
    std::printf("cores busy during clipwend --convert --jobs 2: %.0f %%\n", 100 * median(busyShares));

    // 1,000 sources listed; the fake converter writes a tiny complete MP4 for each.
    const QString many = work.filePath(QStringLiteral("many"));
    const QString manyOut = work.filePath(QStringLiteral("many-out"));
    QDir().mkpath(many);
    QDir().mkpath(manyOut);
    for (int i = 0; i < 1000; ++i) {
        QFile source(QStringLiteral("%1/source %2.avi").arg(many).arg(i, 4, 10, QLatin1Char('0')));
        source.open(QIODevice::WriteOnly);
        source.write("report=  Duration: 00:00:02.00, start: 0.000000, bitrate: 600 kb/s\nencode-write=1\n");
    }
    QProcessEnvironment fake = environment;
    fake.insert(QStringLiteral("CLIPWEND_FFMPEG"), QStringLiteral(FAKE_FFMPEG_PATH));
    const Timing manyTiming = run({clipwend, QStringLiteral("--convert"), QStringLiteral("--quiet"), QStringLiteral("--jobs"),
                                   QStringLiteral("2"), QStringLiteral("--output-folder"), manyOut, many},
                                  fake);
    std::printf("peak memory of clipwend --convert with 1,000 sources: %.1f MB (goal < 40 MB), %.1f s\n",
                manyTiming.peakKilobytes / 1024.0, manyTiming.wall);
    return 0;
}
