#include "FolderAddRows.h"
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "TempTree.h"
#include "common/BusyPointer.h"
#include "common/ErrorReport.h"
#include "filelist/FolderFiles.h"
#include "filelist/FolderTreeAdd.h"
#include "filelist/FolderWalk.h"

#include <QtTest>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using FolderAddRows::addTree;
using FolderAddRows::RecordingRows;
using FolderAddRows::relativeRows;

namespace {

class Pointer final : public BusyPointer {
public:
    int kind = DefaultPointer;
    int mousePointer() const override { return kind; }
    void setMousePointer(int k) override { kind = k; }
};

} // namespace

// A folder add's walk through a tree: level by level, through links and past loops and special
// files, from the root, past folders closed to us, stopped from outside or meeting folders removed
// under it; and the window's button that starts it, with its hourglass and remembered folder.
class TestAddFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walkGoesLevelByLevel();
    void specialFilesAndLinks();
    void linkLoopsAreWalkedOnce();
    void rootJoinsCollapse();
    void unreadableFolderIsDropped();
    void stopEndsTheWalk_data();
    void stopEndsTheWalk();
    void folderRemovedDuringTheWalk();
    void folderRemovedBeforeItsFilesAreListed();
    void addAllButton();
    void addAllButtonCancelled();
};

void TestAddFolder::walkGoesLevelByLevel()
{
    TempTree tree;
    tree.make({"A/a1.avi", "A/a2.avi", "A/B/b1.avi", "A/C/c1.avi", "A/B/D/d1.avi", "A/B/D/E/e1.avi", "A/note.txt"});
    QStringList folders{tree.path("A/")};
    FolderWalk::walkFolderTree(folders, true, QString(), {});
    QCOMPARE(relativeRows(tree, folders), (QStringList{"A/", "A/B/", "A/C/", "A/B/D/", "A/B/D/E/"}));

    RecordingRows rows;
    QCOMPARE(addTree(tree, tree.path("A"), "*.avi", rows),
             (QStringList{"A/a1.avi", "A/a2.avi", "A/B/b1.avi", "A/C/c1.avi", "A/B/D/d1.avi", "A/B/D/E/e1.avi"}));
}

void TestAddFolder::specialFilesAndLinks()
{
    TempTree outside;
    outside.make({"real.avi", "elsewhere/e.avi"});
    TempTree tree;
    tree.make({"a.avi"});
    tree.fifo("pipe.avi");
    tree.socket("socket.avi");
    tree.link("broken.avi", tree.path("missing.avi"));
    tree.link("linked.avi", outside.path("real.avi"));
    tree.link("brokenfolder", tree.path("nowhere"));
    tree.link("linkedfolder", outside.path("elsewhere"));
    tree.link(".hiddenlink.avi", outside.path("real.avi"));

    RecordingRows rows;
    // FIFOs and sockets are never opened in a way that waits; links lead to what they name, and a
    // link is not a plain hidden file.
    QCOMPARE(addTree(tree, tree.root(), "*.*", rows),
             (QStringList{".hiddenlink.avi", "a.avi", "linked.avi", "linkedfolder/e.avi"}));
    QVERIFY(!FolderWalk::fileIsAccessible(tree.path("pipe.avi")));
    QVERIFY(!FolderWalk::fileIsAccessible(tree.path("socket.avi")));
    QVERIFY(!FolderWalk::fileIsAccessible(tree.root()));
    QVERIFY(FolderWalk::fileIsAccessible(tree.path("a.avi")));
}

void TestAddFolder::linkLoopsAreWalkedOnce()
{
    TempTree tree;
    tree.make({"top.avi", "A/a.avi", "A/B/b.avi"});
    tree.link("A/up", tree.root());
    tree.link("A/B/again", tree.path("A"));
    tree.link("A/B/self", tree.path("A/B"));
    tree.link("sibling", tree.path("A/B"));

    RecordingRows rows;
    // Each folder once, by the shallowest path: "sibling" is a level above A/B.
    QCOMPARE(addTree(tree, tree.root(), "*.avi", rows), (QStringList{"top.avi", "A/a.avi", "sibling/b.avi"}));
}

void TestAddFolder::rootJoinsCollapse()
{
    // The picker gives the root with its separator; the entries then carry doubled separators,
    // which the rows lose. A folder given the same way stands in for "/" here.
    QVERIFY(FolderWalk::isRootFolder("/"));
    QVERIFY(FolderWalk::isRootFolder("//"));
    QVERIFY(!FolderWalk::isRootFolder("/tmp/"));
    TempTree tree;
    tree.make({"a.avi", "sub/b.avi"});
    QStringList folders{tree.root() + "//"};
    FolderWalk::walkFolderTree(folders, true, QString(), {});
    QCOMPARE(folders, (QStringList{tree.root() + "//", tree.root() + "//sub/"}));
    RecordingRows rows;
    addTree(tree, tree.root() + "/", "*.avi", rows);
    QCOMPARE(rows.rows, (QStringList{tree.path("a.avi"), tree.path("sub/b.avi")}));
}

void TestAddFolder::unreadableFolderIsDropped()
{
    if (::geteuid() == 0)
        QSKIP("permissions do not stop root: test_addfolder_unprivileged runs this as nobody");
    TempTree tree;
    tree.make({"a.avi", "closed/c.avi", "closed/in/d.avi", "open/o.avi", "open/shut/s.avi"});
    const auto closeFolders = [&](QFileDevice::Permissions permissions) {
        for (const char* folder : {"closed", "open/shut"})
            QFile::setPermissions(tree.path(folder), permissions);
    };
    const auto reopenFolders = [&] { closeFolders(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); };
    ScriptedDialogs dialogs;

    // The window's way: left out without a word.
    closeFolders(QFileDevice::Permissions());
    RecordingRows quietRows;
    const QStringList quiet = addTree(tree, tree.root(), "*.avi", quietRows);
    reopenFolders();
    QCOMPARE(quiet, (QStringList{"a.avi", "open/o.avi"}));

    // A caller that asks hears of each such folder, with the system's reason.
    QStringList told;
    FolderWalk::WalkControl control;
    control.unreadableFolder = [&](const QString& folder, const QString& reason) { told << folder + ": " + reason; };
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    closeFolders(QFileDevice::Permissions());
    RecordingRows rows;
    ReportingProcedure procedure(Procedure::AddFolder);
    QVERIFY(FolderWalk::addFolderTreeFiles(tree.root(), "*.avi", rows, procedure, control));
    reopenFolders();
    QCOMPARE(relativeRows(tree, rows.rows), quiet);
    QCOMPARE(told, (QStringList{tree.path("closed") + ": " + denied, tree.path("open/shut") + ": " + denied}));

    // The chosen folder itself can be closed the same way (searchable, not readable).
    told.clear();
    QFile::setPermissions(tree.path("closed"), QFileDevice::ExeOwner);
    RecordingRows closedRows;
    FolderWalk::addFolderTreeFiles(tree.path("closed") + '/', "*.avi", closedRows, procedure, control);
    reopenFolders();
    QCOMPARE(closedRows.rows, QStringList());
    QCOMPARE(told, QStringList{tree.path("closed") + ": " + denied});
    QCOMPARE(dialogs.shown.size(), 0);
}

void TestAddFolder::stopEndsTheWalk_data()
{
    // The walk takes the folders in the order ".", A, B, A/deep.
    QTest::addColumn<int>("foldersBeforeStop");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("walkedWhole");
    QTest::newRow("stopped before it starts") << 0 << QStringList() << false;
    QTest::newRow("after the chosen folder") << 1 << QStringList{"a.avi"} << false;
    QTest::newRow("in the middle of a level") << 2 << QStringList{"a.avi", "A/a.avi"} << false;
    QTest::newRow("after the last folder") << 4 << QStringList{"a.avi", "A/a.avi", "B/b.avi", "A/deep/d.avi"} << true;
}

void TestAddFolder::stopEndsTheWalk()
{
    QFETCH(int, foldersBeforeStop);
    QFETCH(QStringList, expected);
    QFETCH(bool, walkedWhole);
    TempTree tree;
    tree.make({"a.avi", "A/a.avi", "B/b.avi", "A/deep/d.avi"});
    // As an interrupt would set it, from outside the walk.
    std::atomic<bool> stop{foldersBeforeStop == 0};
    FolderWalk::WalkControl control;
    control.stopRequested = [&] { return stop.load(); };
    RecordingRows rows;
    // Each folder holds one file.
    rows.onAdd = [&] {
        if (rows.rows.size() == foldersBeforeStop)
            stop = true;
    };
    ReportingProcedure procedure(Procedure::AddFolder);
    QCOMPARE(FolderWalk::addFolderTreeFiles(tree.root(), "*.avi", rows, procedure, control), walkedWhole);
    QCOMPARE(relativeRows(tree, rows.rows), expected);
}

void TestAddFolder::folderRemovedDuringTheWalk()
{
    TempTree tree;
    tree.make({"a.avi", "A/a.avi", "B/b.avi", "B/deep/d.avi", "C/c.avi"});
    ScriptedDialogs dialogs;
    QTest::qWait(20); // so that the walk's first yield lets the removal run
    QTimer::singleShot(0, [&] { QDir(tree.path("B")).removeRecursively(); });
    RecordingRows rows;
    QCOMPARE(addTree(tree, tree.root(), "*.avi", rows), (QStringList{"a.avi", "A/a.avi", "C/c.avi"}));
    QCOMPARE(dialogs.shown.size(), 0);
}

void TestAddFolder::folderRemovedBeforeItsFilesAreListed()
{
    TempTree tree;
    tree.make({"a.avi", "A/a.avi", "B/b.avi", "B/deep/d.avi", "C/c.avi"});
    ScriptedDialogs dialogs;
    RecordingRows rows;
    rows.onAdd = [&] { QDir(tree.path("B")).removeRecursively(); };
    QCOMPARE(addTree(tree, tree.root(), "*.avi", rows), (QStringList{"a.avi", "A/a.avi", "C/c.avi"}));
    QCOMPARE(dialogs.shown.size(), 0);
}

void TestAddFolder::addAllButton()
{
    TempSettings settings;
    TempTree tree;
    tree.make({"one.avi", "sub/two.AVI", "skip.mp4"});
    ScriptedDialogs dialogs;
    dialogs.folderAnswers << tree.root() << tree.root();
    Pointer window;
    RecordingRows rows;
    rows.window = &window;

    FolderWalk::addAllFilesInChosenFolder(window, rows);
    FolderWalk::addAllFilesInChosenFolder(window, rows); // twice: every file twice

    const QStringList once{tree.path("one.avi"), tree.path("sub/two.AVI")};
    QCOMPARE(rows.rows, once + once);
    QCOMPARE(rows.busyAtAdd, QList<bool>(4, true)); // the hourglass was up while rows came in
    QCOMPARE(window.kind, int(DefaultPointer));
    QCOMPARE(settings.stored("Extension").toString(), QStringLiteral("avi"));
    QCOMPARE(settings.stored("LastFolder").toString(), tree.root());
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("Please select folder:"));
    QCOMPARE(dialogs.shown[1].detail, tree.root()); // the second time opens where the first ended
    QCOMPARE(dialogs.errors(), QStringList());

    // During a conversion run the hourglass is the run's: the add leaves it up.
    window.kind = Hourglass;
    dialogs.folderAnswers << tree.root();
    FolderWalk::addAllFilesInChosenFolder(window, rows);
    QCOMPARE(rows.rows.size(), 6);
    QCOMPARE(window.kind, int(Hourglass));
}

void TestAddFolder::addAllButtonCancelled()
{
    TempSettings settings;
    settings.preset("LastFolder", "/remembered/but/gone");
    ScriptedDialogs dialogs;
    Pointer window;
    window.kind = CustomPointer;
    RecordingRows rows;
    FolderWalk::addAllFilesInChosenFolder(window, rows);
    QCOMPARE(rows.rows, QStringList());
    QCOMPARE(window.kind, int(CustomPointer));
    QCOMPARE(settings.stored("Extension").toString(), QStringLiteral("avi"));
    QCOMPARE(settings.stored("LastFolder").toString(), QStringLiteral("/remembered/but/gone"));
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].detail, QString()); // a folder that is gone is not preselected
}

QTEST_GUILESS_MAIN(TestAddFolder)
#include "test_addfolder.moc"
