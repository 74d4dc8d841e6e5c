/*
 * Tests how the window's file list takes dropped files and folders, by sending drag-enter,
 * drag-move and drop events straight to the list view's viewport. Each window test runs inside a
 * TempSettings scope and a ScriptedDialogs that records any dialog shown. Rows are read back
 * through fileList().paths() and compared with TempTree paths. One test checks that starting the
 * window with path arguments through runClipwend gives the same list as a drop of those items.
 * Another starts the built binary as a child process and stops it by signal to check the kept list
 * on disk.
 */
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "TempTree.h"
#include "app/ui/Application.h"
#include "app/ui/MainWindow.h"
#include "cli/CommandLine.h"
#include "common/Paths.h"
#include "filelist/FileListModel.h"
#include "filelist/KeptList.h"
#include "filelist/ui/FileListView.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <unistd.h>

namespace {

// Turns each local path into a file URL; the caller owns the returned object, which droppedItems
// holds in a unique_ptr.
QMimeData* filesData(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Drags the data over the list; true when the list would take it.
bool dragOver(MainWindow& form, const QMimeData& data)
{
    // The helper reports true only when the viewport accepts both the enter and the move event,
    // since a real drag needs both before a drop.
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.fileListView->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.fileListView->viewport(), &move);
    return enter.isAccepted() && move.isAccepted();
}

void drop(MainWindow& form, const QMimeData& data)
{
    // Sent whatever dragOver returned, so a test can drop data the drag refused and check that the
    // drop itself ignores it.
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.fileListView->viewport(), &event);
}

} // namespace

class TestDrop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dataWithoutFilesIsRefused_data();
    void dataWithoutFilesIsRefused();
    void droppedItems_data();
    void droppedItems();
    void nameThatIsNotUtf8();
    void openedFromCommandLine_data();
    void openedFromCommandLine();
    void openedFilesKeptWhenTheProgramIsStopped();
};

void TestDrop::dataWithoutFilesIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    // The text row holds a path as plain text, the web row holds a non-local URL, and the last
    // holds no data at all.
    QTest::newRow("text") << "text";
    QTest::newRow("web address") << "web";
    QTest::newRow("nothing") << "empty";
}

void TestDrop::dataWithoutFilesIsRefused()
{
    QFETCH(QString, kind);
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.show();
    QMimeData data;
    // For "empty" neither branch runs, so the mime data carries no format.
    if (kind == "text")
        data.setText("/tmp/a.avi");
    else if (kind == "web")
        data.setUrls({QUrl("https://www.veltrane.example/a.avi")});
    QVERIFY(!dragOver(form, data));
    // The drop goes in even though the drag was refused, so the list must reject non-file data on
    // the drop too.
    drop(form, data);
    QCOMPARE(form.fileList().rowCount(), 0);
    QCOMPARE(dialogs.shown.size(), 0);
}

void TestDrop::droppedItems_data()
{
    QTest::addColumn<QStringList>("dropped"); // relative to the tree; "!" stands for a vanished path
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one file of any type") << QStringList{"loose/readme.txt"} << QStringList{"loose/readme.txt"};
    QTest::newRow("tilde and dot files dropped directly")
        << QStringList{"loose/~tmp.avi", "loose/.hidden.avi"} << QStringList{"loose/~tmp.avi", "loose/.hidden.avi"};
    // Expected order puts a folder's own files before those of its subfolders, and leaves out
    // F/~tmp.avi and F/.dot.avi, while the loose tilde and dot files above are kept because they
    // were named directly.
    QTest::newRow("a folder: every file, by level, no tilde or dot files")
        << QStringList{"F"} << QStringList{"F/a.avi", "F/notes.txt", "F/sub/b.avi"};
    QTest::newRow("two folders, each once, in order")
        << QStringList{"G", "F"} << QStringList{"G/g.mp4", "F/a.avi", "F/notes.txt", "F/sub/b.avi"};
    QTest::newRow("file, folder, file keep the dropped order")
        << QStringList{"loose/readme.txt", "G", "loose/~tmp.avi"} << QStringList{"loose/readme.txt", "G/g.mp4", "loose/~tmp.avi"};
    QTest::newRow("a vanished path is skipped")
        << QStringList{"!gone.avi", "loose/readme.txt"} << QStringList{"loose/readme.txt"};
    // Duplicates are not merged: the same file dropped twice gives two rows.
    QTest::newRow("the same file twice") << QStringList{"F/a.avi", "F/a.avi"} << QStringList{"F/a.avi", "F/a.avi"};
}

void TestDrop::droppedItems()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, expected);

    TempSettings settings;
    ScriptedDialogs dialogs;
    TempTree tree;
    tree.make({"loose/readme.txt", "loose/~tmp.avi", "loose/.hidden.avi", "F/a.avi", "F/~tmp.avi", "F/.dot.avi", "F/notes.txt",
               "F/sub/b.avi", "G/g.mp4"});
    MainWindow form;
    form.show();
    // A row already in the list checks that a drop appends after it instead of replacing the list.
    form.fileList().addRow("/already/there.avi");

    QStringList paths;
    for (const QString& item : dropped)
        paths << (item.startsWith('!') ? tree.path(item.mid(1)) : tree.path(item));
    std::unique_ptr<QMimeData> data(filesData(paths));
    QVERIFY(dragOver(form, *data));
    drop(form, *data);

    QStringList rows{"/already/there.avi"}; // drops land at the end
    for (const QString& item : expected)
        rows << tree.path(item);
    QCOMPARE(form.fileList().paths(), rows);
    QCOMPARE(dialogs.shown.size(), 0);
    QVERIFY(!form.isBusy()); // a drop sets no hourglass
}

void TestDrop::nameThatIsNotUtf8()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    TempTree tree;
    // The raw helpers take byte names, so the names on disk are exactly these bytes.
    tree.makeRawFile("caf\xe9.avi");
    tree.makeRawFolder("dir");
    tree.makeRawFile("dir/\xff.avi");
    // Percent-encoded bytes are appended to the encoded root, so each URL path carries the raw
    // name bytes as a file manager would send them.
    const QByteArray root = QUrl::fromLocalFile(tree.root()).toEncoded();
    QMimeData data;
    // The folder expands to its one file, so two rows are expected: the loose file, then the file
    // inside dir.
    data.setUrls({QUrl::fromEncoded(root + "/caf%E9.avi"), QUrl::fromEncoded(root + "/dir")});
    MainWindow form;
    form.show();
    QVERIFY(dragOver(form, data));
    drop(form, data);

    const QStringList rows = form.fileList().paths();
    QCOMPARE(rows.size(), 2);
    // nativePath turns a row back into bytes; matching encodeName(root) plus the raw name shows
    // the bytes came through unchanged.
    QCOMPARE(Paths::nativePath(rows[0]), QFile::encodeName(tree.root()) + "/caf\xe9.avi");
    QCOMPARE(Paths::nativePath(rows[1]), QFile::encodeName(tree.root()) + "/dir/\xff.avi");
}

void TestDrop::openedFromCommandLine_data()
{
    // Arguments as the process gets them, from the tree's root as the current folder ("ROOT" stands
    // for its absolute path); what a file manager would drop for the same items, relative to it.
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArrayList>("dropped");
    QTest::addColumn<int>("rowCount");

    // Four rows: readme.txt plus a.avi, notes.txt and sub/b.avi from F, with F/.dot.avi left out
    // as in a drop.
    QTest::newRow("a file and a folder") << QByteArrayList{"ROOT/loose/readme.txt", "ROOT/F"}
                                         << QByteArrayList{"loose/readme.txt", "F"} << 4;
    // "--" ends the options so "-odd.avi" is read as a path, and "./F" and "G/" must name the same
    // folders as "F" and "G": 1 + 3 + 1 + 1 = 6 rows.
    QTest::newRow("relative paths as a shell passes them") << QByteArrayList{"loose/readme.txt", "./F", "G/", "--", "-odd.avi"}
                                                           << QByteArrayList{"loose/readme.txt", "F", "G", "-odd.avi"} << 6;
    // Only G/g.mp4 is left, so one row; the dropped list names the same missing items so both
    // sides skip them alike.
    QTest::newRow("a missing path and an empty argument are skipped")
        << QByteArrayList{"ROOT/gone.avi", "", "gone/", "ROOT/G"} << QByteArrayList{"gone.avi", "gone", "G"} << 1;
    // Two rows: the loose file with the raw name and the single file inside raw.
    QTest::newRow("names that are not UTF-8")
        << QByteArrayList{"caf\xe9.avi", "ROOT/raw"} << QByteArrayList{"caf\xe9.avi", "raw"} << 2;
}

// `clipwend PATH...` opens the real window, started as the program starts it, with the list a drop
// of the same paths gives.
void TestDrop::openedFromCommandLine()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArrayList, dropped);
    QFETCH(int, rowCount);

    TempSettings settings;
    TempTree tree;
    tree.make({"loose/readme.txt", "F/a.avi", "F/.dot.avi", "F/notes.txt", "F/sub/b.avi", "G/g.mp4", "-odd.avi"});
    tree.makeRawFile("caf\xe9.avi");
    tree.makeRawFolder("raw");
    tree.makeRawFile("raw/\xff.avi");
    // The current folder comes back from the system with any linked folder resolved.
    const QByteArray root = QFile::encodeName(QFileInfo(tree.root()).canonicalFilePath());
    // Absolute arguments get the canonical root, the same form relative ones take from the current
    // folder, so rows from both kinds compare equal.
    for (QByteArray& argument : arguments)
        argument.replace("ROOT", root);

    // The test goes on only if these arguments select the window mode with paths.
    const CommandLine::Parsed command = CommandLine::parse(arguments, CommandLine::Defaults());
    QCOMPARE(command.mode, CommandLine::Mode::WindowWithPaths);
    const QByteArray previousFolder = QFile::encodeName(QDir::currentPath());
    // Relative arguments are resolved after parsing, so the current folder is the root only while
    // runClipwend runs and is restored as soon as it returns.
    QCOMPARE(::chdir(root.constData()), 0);
    QStringList opened;
    bool busy = true;
    // The callback gets the opened window, copies its rows and busy flag, then queues an exit so
    // runClipwend returns to the test.
    runClipwend(*qApp, command.paths, [&](MainWindow& window) {
        opened = window.fileList().paths();
        busy = window.isBusy();
        // exit() rather than quit(): quitting closes the window, and closing ends the program.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
    QCOMPARE(::chdir(previousFolder.constData()), 0);

    ScriptedDialogs dialogs;
    QMimeData data;
    QList<QUrl> urls;
    for (const QByteArray& item : dropped)
        urls << QUrl::fromEncoded("file://" + (root + '/' + item).toPercentEncoding("/"));
    data.setUrls(urls);
    MainWindow form;
    form.show();
    QVERIFY(dragOver(form, data));
    drop(form, data);

    QCOMPARE(opened.size(), rowCount);
    // The window started from arguments must hold exactly the rows the drop gives, in the same
    // order.
    QCOMPARE(opened, form.fileList().paths());
    for (const QString& row : opened)
        QVERIFY2(Paths::nativePath(row).startsWith(root + '/'), qPrintable(row)); // absolute, exact bytes
    QVERIFY(!busy);
    QCOMPARE(dialogs.shown.size(), 0);
}

// The program as a user starts it, ended by a signal instead of a close: the files it opened are in
// the kept list all the same, whole.
void TestDrop::openedFilesKeptWhenTheProgramIsStopped()
{
    TempTree tree;
    tree.make({"a.avi", "b.avi"});
    QTemporaryDir config;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window open without a display, and XDG_CONFIG_HOME sends
    // settings and the kept list into the temporary folder.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    program.setProcessEnvironment(environment);
    const QStringList files{tree.path("a.avi"), tree.path("b.avi")};
    program.start(QStringLiteral(CLIPWEND_BINARY), files);
    QVERIFY(program.waitForStarted());
    const QString kept = config.filePath(QStringLiteral("Veltrane/Clipwend.filelist"));
    // Waits up to a minute until the kept list on disk holds both files, so the signals below come
    // after the program has written it.
    QTRY_COMPARE_WITH_TIMEOUT(KeptList::read(kept), files, 60000);

    // SIGTERM first; SIGKILL is sent only if the program still runs after up to ten seconds.
    for (const int signalNumber : {SIGTERM, SIGKILL}) {
        if (program.state() == QProcess::Running)
            ::kill(pid_t(program.processId()), signalNumber);
        program.waitForFinished(10000);
    }
    QCOMPARE(program.state(), QProcess::NotRunning);
    // The list read after the stop must still equal both files, in order, so the stop left it
    // neither cut short nor rewritten.
    QCOMPARE(KeptList::read(kept), files);
    // Beside the settings, nothing half-written and no lock is left.
    QCOMPARE(QDir(config.filePath(QStringLiteral("Veltrane"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("Clipwend.conf"), QStringLiteral("Clipwend.filelist")}));
}

QTEST_MAIN(TestDrop)
#include "test_drop.moc"
