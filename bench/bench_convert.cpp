// How much the window adds to the converter's own work: a run started in the window as a user
// would (rows added, "Start Converting" clicked) against a plain shell loop that runs the same
// probe and encode commands one after the other. Prints one ratio per source set.
#include "ScriptedDialogs.h"
#include "app/ui/Form1.h"
#include "convert/ConversionRules.h"
#include "convert/ConverterArguments.h"
#include "convert/ConverterLocation.h"
#include "convert/ConverterReport.h"
#include "convert/WorkFolder.h"
#include "filelist/FileListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// CPU seconds used by the children waited for so far: less disturbed by a busy machine than the
// clock, so a difference in work shows even when the wall times scatter.
double childCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList makeSources(const QString& folder, const QString& stem, int count, int seconds, const QString& size)
{
    QStringList sources;
    const QString first = folder + QStringLiteral("/") + stem + QStringLiteral("-1.avi");
    const QString video = QStringLiteral("testsrc2=s=%1:r=25:d=%2").arg(size).arg(seconds);
    if (!run(QStringLiteral("ffmpeg"),
             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
              QStringLiteral("-i"), video, QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("sine=d=%1").arg(seconds), QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"),
              QStringLiteral("4"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), first}))
        qFatal("could not make %s", qPrintable(first));
    sources.append(first);
    for (int i = 2; i <= count; ++i) {
        sources.append(folder + QStringLiteral("/") + stem + QStringLiteral("-") + QString::number(i) + QStringLiteral(".avi"));
        QFile::copy(first, sources.last());
    }
    return sources;
}

double windowRun(const QStringList& sources, const QString& outFolder)
{
    // Answers every box at once and keeps what the run said, so a run that went wrong is not
    // timed as if it had worked.
    ScriptedDialogs dialogs;
    Form1 form;
    form.Form_Load();
    form.Option1->click();
    form.Text1->setText(outFolder);
    form.Slider1->setValue(100);
    for (const QString& source : sources)
        form.fileList().AddFileRow(source);
    QElapsedTimer clock;
    clock.start();
    form.PushButton2_Click();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const QStringList said = dialogs.errors() + dialogs.messages();
    if (said != QStringList{QStringLiteral("Done.")})
        qFatal("the run did not end with \"Done.\" alone: %s", qPrintable(said.join(QLatin1Char('|'))));
    return seconds;
}

// The same commands as the window runs them: the probe's error stream into the report, then the
// encode at the bitrate that probe gives.
QString shellLoop(const QStringList& sources, const QString& outFolder, const QString& converter)
{
    auto quote = [](QString text) {
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
    };
    const QString work = WorkFolder::Prepare();
    QString script;
    for (const QString& source : sources) {
        QProcess probe;
        probe.start(converter, {QStringLiteral("-i"), source});
        probe.waitForFinished(-1);
        const qint32 bitrate =
            ConversionRules::TargetBitrate(qint32(ConverterReport::BitrateTextOf(probe.readAllStandardError()).toInt()), 100);
        const QString output = outFolder + QLatin1Char('/') + ConversionRules::MP4Name(source);
        script += quote(converter) + QStringLiteral(" -i ") + quote(source) + QStringLiteral(" 2> ")
            + quote(work + QStringLiteral("/out.txt")) + QStringLiteral(" < /dev/null > /dev/null\n");
        for (const QString& argument : ConverterArguments::Encode(converter, source, bitrate, output))
            script += quote(argument) + QLatin1Char(' ');
        script +=
            QStringLiteral("2> ") + quote(work + QStringLiteral("/encode.txt")) + QStringLiteral(" < /dev/null > /dev/null\n");
    }
    return script;
}

double shellRun(const QString& scriptPath)
{
    QElapsedTimer clock;
    clock.start();
    if (!run(QStringLiteral("/bin/sh"), {scriptPath}))
        qFatal("the shell loop failed");
    return clock.nsecsElapsed() / 1e9;
}

// Alternates the two so that a busy moment of the machine hits both alike. The converter's own
// time scatters by several percent from round to round on a shared machine, far more than the
// window adds, so the figure is the median of the rounds' paired ratios; the best times are
// printed beside it.
void compare(const char* label, const QStringList& sources, const QString& folder, int rounds, double goal)
{
    const QString converter = ConverterLocation::Locate();
    const QString outWindow = folder + QStringLiteral("/out-window");
    const QString outShell = folder + QStringLiteral("/out-shell");
    QDir().mkpath(outWindow);
    QDir().mkpath(outShell);
    const QString scriptPath = folder + QStringLiteral("/loop.sh");
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(scriptPath));
    script.write(shellLoop(sources, outShell, converter).toUtf8());
    script.close();

    double bestWindow = 1e30, bestShell = 1e30;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        // Which side goes first changes every round, so neither always meets a warmer machine.
        double shell = 0, window = 0, shellCpu = 0, windowCpu = 0;
        auto timeShell = [&] {
            const double cpu = childCpuSeconds();
            shell = shellRun(scriptPath);
            shellCpu = childCpuSeconds() - cpu;
        };
        auto timeWindow = [&] {
            const double cpu = childCpuSeconds();
            window = windowRun(sources, outWindow);
            windowCpu = childCpuSeconds() - cpu;
        };
        if (round % 2 == 0) {
            timeShell();
            timeWindow();
        } else {
            timeWindow();
            timeShell();
        }
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("  round %d: window %.3f s (converter CPU %.3f s), shell loop %.3f s (converter CPU %.3f s)\n", round + 1,
                        window, windowCpu, shell, shellCpu);
        bestShell = std::min(bestShell, shell);
        bestWindow = std::min(bestWindow, window);
        ratios.push_back(window / shell);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median =
        ratios.size() % 2 ? ratios[ratios.size() / 2] : (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]) / 2;
    std::printf("%s: ratio %.4f (goal at most %.2f); best times: window %.3f s, shell loop %.3f s\n", label, median, goal,
                bestWindow, bestShell);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    qputenv("TEMP", folder.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path() + QStringLiteral("/config"));

    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (only != QLatin1String("long")) {
        const QStringList sources = makeSources(folder.path(), QStringLiteral("two-seconds"), 20, 2, QStringLiteral("320x240"));
        compare("20 sources of 2 s", sources, folder.path() + QStringLiteral("/short"), rounds, 1.05);
    }
    if (only != QLatin1String("short")) {
        const QStringList sources =
            makeSources(folder.path(), QStringLiteral("twenty-seconds"), 3, 20, QStringLiteral("320x240"));
        compare("3 sources of 20 s", sources, folder.path() + QStringLiteral("/long"), rounds, 1.01);
    }
    return 0;
}
