// File-list benchmarks in a real (offscreen) window:
//   bench_filelist addall TREE   "Add All" on TREE from the click to the last row shown in the view
//   bench_filelist rows          100,000 addRow appends, then the list's first paint
//   bench_filelist restore       10,000 kept rows (half of them gone) back in the shown list
//   bench_filelist running [S]   clicks on the list during a run over 10,000 rows, for S seconds
//                                (default 10), each timed from its arrival in the event queue to
//                                the list's next paint; the converter is CLIPWEND_FFMPEG's
//   bench_filelist skipstart     "Start Converting" with "Skip files already converted" ticked on
//                                10,000 rows whose MP4 names are all taken, from the click to the
//                                window's next turn of events; and the plan the run makes off the
//                                window's thread, timed alone
// Each prints "name value unit" lines for scripts/bench_filelist.sh.
#include "ClickTimer.h"
#include "DeclaringSources.h"
#include "PeakMemory.h"
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "app/ui/MainWindow.h"
#include "convert/RunPlan.h"
#include "filelist/FileListModel.h"
#include "filelist/KeptList.h"
#include "filelist/ui/FileListView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stop_token>
#include <thread>
#include <vector>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void print(const char* name, double value, const char* unit) { std::printf("%s %.1f %s\n", name, value, unit); }

// The window's run starts and returns at once; its end comes through the events.
void waitForRunEnd(const MainWindow& form)
{
    while (form.conversionRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

int addAll(const QString& tree)
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    dialogs.folderAnswers.enqueue(tree);
    MainWindow form;
    form.startUp();
    form.show();
    settle();
    const long idle = peakResidentKilobytes();

    QElapsedTimer clock;
    clock.start();
    form.addFolderButton->click();
    form.fileList().announcePendingRows(); // the view knows the last row
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    const long peak = peakResidentKilobytes();

    print("addall_ms", elapsed, "ms");
    print("addall_rows", form.fileList().rowCount(), "rows");
    print("addall_view_rows", form.fileListView->model()->rowCount(), "rows");
    print("idle_peak_mb", idle / 1024.0, "MB");
    print("addall_peak_extra_mb", (peak - idle) / 1024.0, "MB");
    return dialogs.errors().isEmpty() ? 0 : 1;
}

int appendRows()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    form.show();
    settle();
    QStringList paths;
    paths.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        paths << QStringLiteral("/home/user/Videos/Season %1/Disc %2/Take %3/clip%4.avi")
                     .arg(i % 10)
                     .arg(i % 9)
                     .arg(i % 110)
                     .arg(i);

    QElapsedTimer clock;
    clock.start();
    for (const QString& path : std::as_const(paths))
        form.fileList().addRow(path);
    form.fileList().announcePendingRows();
    const double appendMs = double(clock.nsecsElapsed()) / 1e6;

    clock.restart();
    form.fileListView->viewport()->repaint();
    const double paintMs = double(clock.nsecsElapsed()) / 1e6;

    print("append_100k_ms", appendMs, "ms");
    print("first_paint_ms", paintMs, "ms");
    print("view_rows", form.fileListView->model()->rowCount(), "rows");
    return 0;
}

int restoreRows()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    QTemporaryDir clips;
    QStringList paths;
    for (int i = 0; i < 10000; ++i) {
        paths << clips.filePath(QStringLiteral("clip%1.avi").arg(i));
        if (i % 2 == 0)
            QFile(paths.last()).open(QIODevice::WriteOnly);
    }
    KeptList::write(KeptList::filePath(), paths);
    MainWindow form;
    form.show();
    settle();

    QElapsedTimer clock;
    clock.start();
    KeptList::restore(form.fileList(), KeptList::filePath());
    form.fileList().announcePendingRows();
    form.fileListView->viewport()->repaint();
    print("restore_10k_ms", double(clock.nsecsElapsed()) / 1e6, "ms");
    print("restored_rows", form.fileListView->model()->rowCount(), "rows");
    return 0;
}

int clicksDuringRun(int seconds)
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("MP4"));
    MainWindow form;
    form.startUp();
    form.saveToFolderOption->setChecked(true);
    form.outputFolderEdit->setText(folder.filePath(QStringLiteral("MP4")) + u'/');
    // What the fake converter is to do with each source: tell a bitrate, then write a small MP4.
    for (int i = 0; i < 10000; ++i) {
        const QString path = folder.filePath(QStringLiteral("clip%1.avi").arg(i, 5, 10, QLatin1Char('0')));
        QFile source(path);
        source.open(QIODevice::WriteOnly);
        source.write("report=  Duration: 00:00:02.00, start: 0.000000, bitrate: 600 kb/s\n"
                     "encode-write=1\nprogress-us=1000000\n");
        form.fileList().addRow(path);
    }
    form.fileList().announcePendingRows();
    form.show();
    settle();

    ClickTimer clicks(*form.fileListView);
    clicks.start(std::chrono::milliseconds(150));
    // The stop, answered Yes, ends the run; the run's final message is only recorded.
    dialogs.yesNoAnswers.enqueue(true);
    QTimer::singleShot(seconds * 1000, &form, [&form, &clicks] {
        clicks.stop();
        form.runButton->click();
    });
    form.runButton->click();
    waitForRunEnd(form);
    settle();

    std::vector<double> latencies = clicks.latenciesMs();
    if (latencies.empty()) {
        std::fprintf(stderr, "no click was answered\n");
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    int finished = 0;
    for (int position = 1; position <= form.fileList().rowCount(); ++position)
        finished += form.fileList().rowState(position).kind == RowState::Kind::Converted ? 1 : 0;
    print("clicks", double(latencies.size()), "clicks");
    print("click_median_ms", latencies[latencies.size() / 2], "ms");
    print("click_p95_ms", latencies[latencies.size() * 95 / 100], "ms");
    print("click_worst_ms", latencies.back(), "ms");
    print("rows_converted", finished, "rows");
    print("rows_converted_per_s", finished / double(seconds), "rows/s");
    return dialogs.errors().isEmpty() ? 0 : 1;
}

int startWithSkip()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    QTemporaryDir folder;
    const QString mp4Folder = folder.filePath(QStringLiteral("MP4"));
    QDir(folder.path()).mkdir(QStringLiteral("MP4"));
    MainWindow form;
    form.startUp();
    form.saveToFolderOption->setChecked(true);
    form.outputFolderEdit->setText(mp4Folder);
    form.skipConvertedCheck->setChecked(true);
    // Each source declares its length and has a file under its MP4 name, which the proving reads:
    // not its own whole result, so each is then converted (the fake converter: in milliseconds).
    RunRequest request;
    for (int i = 0; i < 10000; ++i) {
        const QString name = QStringLiteral("clip%1").arg(i, 5, 10, QLatin1Char('0'));
        const QString path = folder.filePath(name + QStringLiteral(".avi"));
        DeclaringSources::write(path,
                                {QStringLiteral("report=  Duration: 00:00:02.00, start: 0.000000, bitrate: 600 kb/s"),
                                 QStringLiteral("encode-write=1")},
                                2);
        QFile mp4(mp4Folder + u'/' + name + QStringLiteral(".mp4"));
        mp4.open(QIODevice::WriteOnly);
        mp4.write(QByteArray(4096, 'x'));
        form.fileList().addRow(path);
        request.sources.append(path);
    }
    form.fileList().announcePendingRows();
    form.show();
    settle();

    // The plan alone, as the run makes it on its own thread: what the click would cost on the
    // window's thread.
    request.saveToFolder = true;
    request.outputFolder = mp4Folder;
    request.skipConverted = true;
    QElapsedTimer planClock;
    planClock.start();
    const RunPlan plan = makeRunPlan(request);
    const double planMs = double(planClock.nsecsElapsed()) / 1e6;

    // From the click to the window's next turn of events, when it answers a user again.
    QElapsedTimer clock;
    clock.start();
    form.runButton->click();
    bool answered = false;
    QTimer::singleShot(0, &form, [&] { answered = true; });
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const double clickMs = double(clock.nsecsElapsed()) / 1e6;
    // The stop, answered Yes, ends the run.
    dialogs.yesNoAnswers.enqueue(true);
    form.runButton->click();
    waitForRunEnd(form);

    print("skip_start_click_ms", clickMs, "ms");
    print("skip_plan_ms", planMs, "ms");
    print("skip_plan_sources", double(plan.sources.size()), "rows");
    return dialogs.errors().isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // Offscreen unless a platform is named: the clicks are also measured under a real X server.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("addall"))
        return addAll(args[2]);
    if (args.size() == 2 && args[1] == QLatin1String("rows"))
        return appendRows();
    if (args.size() == 2 && args[1] == QLatin1String("restore"))
        return restoreRows();
    if (args.size() >= 2 && args.size() <= 3 && args[1] == QLatin1String("running"))
        return clicksDuringRun(args.size() == 3 ? std::max(1, args[2].toInt()) : 10);
    if (args.size() == 2 && args[1] == QLatin1String("skipstart"))
        return startWithSkip();
    std::fprintf(stderr, "usage: bench_filelist addall TREE | rows | restore | running [SECONDS] | skipstart\n");
    return 2;
}
