// File-list benchmarks in a real (offscreen) window:
//   bench_filelist addall TREE   "Add All" on TREE from the click to the last row shown in the view
//   bench_filelist rows          100,000 AddFileRow appends, then the list's first paint
//   bench_filelist restore       10,000 kept rows (half of them gone) back in the shown list
// Each prints "name value unit" lines for scripts/bench_filelist.sh.
#include "PeakMemory.h"
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "app/ui/Form1.h"
#include "filelist/FileListModel.h"
#include "filelist/KeptList.h"
#include "filelist/ui/FileListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void print(const char* name, double value, const char* unit) { std::printf("%s %.1f %s\n", name, value, unit); }

int addAll(const QString& tree)
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    dialogs.folderAnswers.enqueue(tree);
    Form1 form;
    form.Form_Load();
    form.show();
    settle();
    const long idle = PeakResidentKilobytes();

    QElapsedTimer clock;
    clock.start();
    form.PushButton3->click();
    form.fileList().announcePendingRows(); // the view knows the last row
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    const long peak = PeakResidentKilobytes();

    print("addall_ms", elapsed, "ms");
    print("addall_rows", form.fileList().rowCount(), "rows");
    print("addall_view_rows", form.ListView1->model()->rowCount(), "rows");
    print("idle_peak_mb", idle / 1024.0, "MB");
    print("addall_peak_extra_mb", (peak - idle) / 1024.0, "MB");
    return dialogs.errors().isEmpty() ? 0 : 1;
}

int appendRows()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    Form1 form;
    form.Form_Load();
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
        form.fileList().AddFileRow(path);
    form.fileList().announcePendingRows();
    const double appendMs = double(clock.nsecsElapsed()) / 1e6;

    clock.restart();
    form.ListView1->viewport()->repaint();
    const double paintMs = double(clock.nsecsElapsed()) / 1e6;

    print("append_100k_ms", appendMs, "ms");
    print("first_paint_ms", paintMs, "ms");
    print("view_rows", form.ListView1->model()->rowCount(), "rows");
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
    KeptList::Write(KeptList::FilePath(), paths);
    Form1 form;
    form.show();
    settle();

    QElapsedTimer clock;
    clock.start();
    KeptList::Restore(form.fileList(), KeptList::FilePath());
    form.fileList().announcePendingRows();
    form.ListView1->viewport()->repaint();
    print("restore_10k_ms", double(clock.nsecsElapsed()) / 1e6, "ms");
    print("restored_rows", form.ListView1->model()->rowCount(), "rows");
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("addall"))
        return addAll(args[2]);
    if (args.size() == 2 && args[1] == QLatin1String("rows"))
        return appendRows();
    if (args.size() == 2 && args[1] == QLatin1String("restore"))
        return restoreRows();
    std::fprintf(stderr, "usage: bench_filelist addall TREE | bench_filelist rows | bench_filelist restore\n");
    return 2;
}
