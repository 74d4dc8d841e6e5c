// The MP4 sizes told before a run, for 10,000 listed files (scripts/bench_filelist.sh):
//   bench_size_estimate estimate     the estimate's work on its own (every header read, then
//                                    again for another quality), and in the window: from a change
//                                    to the line that shows it, with clicks on the list meanwhile,
//                                    each timed to the paint that shows it
//   bench_size_estimate spacecheck   the space check at Start over one file system, the rows beside
//                                    their sources in 100 folders: from the line's figures, and
//                                    reckoned afresh from the facts the line has read
// Each prints "name value unit" lines.
#include "ClickTimer.h"
#include "DeclaringSources.h"
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "app/ui/MainWindow.h"
#include "convert/ListSummary.h"
#include "convert/SizeEstimate.h"
#include "filelist/FileListModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kSources = 10000;

void print(const char* name, double value, const char* unit) { std::printf("%s %.1f %s\n", name, value, unit); }

double elapsedMs(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// The processor time this thread has used: the work itself, apart from the waits a machine busy
// with other programs adds to the clock's time.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Sources that declare their length in AVI headers, in folders of 100 each.
QStringList makeSources(const QTemporaryDir& folder)
{
    QStringList sources;
    for (int i = 0; i < kSources; ++i) {
        const QString subfolder = folder.filePath(QStringLiteral("card%1").arg(i / 100, 3, 10, QLatin1Char('0')));
        if (i % 100 == 0)
            QDir().mkpath(subfolder);
        const QString path = subfolder + QStringLiteral("/clip%1.avi").arg(i, 5, 10, QLatin1Char('0'));
        DeclaringSources::write(path, {QStringLiteral("report=  bitrate: 600 kb/s")}, 2 + i % 7);
        sources.append(path);
    }
    return sources;
}

int estimate()
{
    QTemporaryDir folder;
    SummaryRequest request;
    request.sources = makeSources(folder);
    request.outputFolder = folder.path();
    SizeEstimates estimates;
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = threadCpuMs();
    const ListSummary first = summarize(request, estimates);
    print("estimate_10k_ms", elapsedMs(clock), "ms");
    print("estimate_10k_cpu_ms", threadCpuMs() - cpuBefore, "ms");
    request.quality = 50;
    clock.restart();
    const ListSummary again = summarize(request, estimates);
    print("estimate_10k_again_ms", elapsedMs(clock), "ms");

    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    form.saveToFolderOption->click();
    form.outputFolderEdit->setText(folder.path());
    for (const QString& source : std::as_const(request.sources))
        form.fileList().addRow(source);
    form.fileList().announcePendingRows();
    form.show();
    QCoreApplication::processEvents();

    // The line's first summary reads every header on its thread while the clicks come.
    ClickTimer clicks(*form.fileListView);
    clicks.start(std::chrono::milliseconds(20));
    clock.restart();
    while (!form.listSummaryLabel->text().startsWith(QLocale().toString(kSources)))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    const double lineMs = elapsedMs(clock);
    clicks.stop();
    QCoreApplication::processEvents();
    std::vector<double> latencies = clicks.latenciesMs();
    std::sort(latencies.begin(), latencies.end());
    print("line_10k_ms", lineMs, "ms");
    print("line_clicks", double(latencies.size()), "clicks");
    print("line_click_worst_ms", latencies.empty() ? -1 : latencies.back(), "ms");
    print("summary_files", first.files + again.files - kSources, "files");
    return first.files == kSources ? 0 : 1;
}

int spaceCheck()
{
    QTemporaryDir folder;
    SummaryRequest request;
    request.sources = makeSources(folder);
    request.besideSource = true;
    SizeEstimates estimates;
    const ListSummary line = summarize(request, estimates);
    // As the window does at Start with the line's figures: the free space looked at afresh.
    QElapsedTimer clock;
    clock.start();
    const QList<FileSystemSpace> spaces = FreeSpace::byFileSystem(line.bytesByFolder);
    const bool fits = FreeSpace::shortOf(spaces).isEmpty();
    print("space_check_10k_ms", elapsedMs(clock), "ms");
    // When the line is not up to date yet (a choice changed a moment ago): reckoned from the facts
    // the line has read.
    request.factsAsRead = true;
    clock.restart();
    const ListSummary afresh = summarize(request, estimates);
    const bool fitsAfresh = FreeSpace::shortOf(afresh.spaces).isEmpty();
    print("space_check_10k_afresh_ms", elapsedMs(clock), "ms");
    print("space_check_file_systems", double(spaces.size()), "file systems");
    return fits == fitsAfresh && spaces.size() == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() == 2 && args[1] == QLatin1String("estimate"))
        return estimate();
    if (args.size() == 2 && args[1] == QLatin1String("spacecheck"))
        return spaceCheck();
    std::fprintf(stderr, "usage: bench_size_estimate estimate | spacecheck\n");
    return 2;
}
