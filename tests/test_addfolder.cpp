#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "TempTree.h"
#include "common/BusyPointer.h"
#include "common/ErrorReport.h"
#include "common/MainPaths.h"
#include "common/NativeNames.h"
#include "filelist/FileRows.h"
#include "filelist/FolderFiles.h"
#include "filelist/FolderTreeAdd.h"
#include "filelist/FolderWalk.h"
#include "filelist/NameRules.h"

#include <QtTest>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

// The file list as the folder add sees it, noting whether the window was busy at each row.
class RecordingRows final : public FileRows {
public:
    QStringList rows;
    QList<bool> busyAtAdd;
    const BusyPointer* window = nullptr;
    std::function<void()> onAdd;

    int rowCount() const override { return int(rows.size()); }
    QString rowText(int position) const override { return rows.value(position - 1); }
    void AddFileRow(const QString& path) override
    {
        rows.append(path);
        busyAtAdd.append(window && window->isBusy());
        if (onAdd)
            onAdd();
    }
    bool ListContains(const QString& path) const override { return rows.contains(path); }
};

class Pointer final : public BusyPointer {
public:
    int kind = DefaultPointer;
    int mousePointer() const override { return kind; }
    void setMousePointer(int k) override { kind = k; }
};

// The rows of a tree add, relative to the tree's root.
QStringList relativeRows(const TempTree& tree, const QStringList& rows)
{
    QStringList relative;
    for (const QString& row : rows)
        relative.append(row.startsWith(tree.root() + u'/') ? row.mid(tree.root().size() + 1) : row);
    return relative;
}

QStringList addTree(const TempTree& tree, const QString& folder, const QString& pattern, RecordingRows& rows)
{
    ReportingProcedure procedure(QStringLiteral("in test "));
    AddFolder::AddFolderTreeFiles(folder, pattern, rows, procedure);
    return relativeRows(tree, rows.rows);
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestAddFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wildcards_data();
    void wildcards();
    void ntfsOrder();
    void walkGoesLevelByLevel();
    void fileRules();
    void specialFilesAndLinks();
    void linkLoopsAreWalkedOnce();
    void everyFolderNameIsWalked_data();
    void everyFolderNameIsWalked();
    void oddFileNames();
    void entriesNear260Characters();
    void manyFilesInOneFolder_data();
    void manyFilesInOneFolder();
    void rootJoinsCollapse();
    void unreadableFolderIsDropped();
    void stopEndsTheWalk_data();
    void stopEndsTheWalk();
    void folderRemovedDuringTheWalk();
    void folderRemovedBeforeItsFilesAreListed();
    void addAllButton();
    void addAllButtonCancelled();
};

void TestAddFolder::wildcards_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("lower") << "clip.avi"
                           << "*.avi" << true;
    QTest::newRow("upper") << "CLIP.AVI"
                           << "*.avi" << true;
    QTest::newRow("mixed") << "Clip.Avi"
                           << "*.avi" << true;
    QTest::newRow("bare extension") << ".avi"
                                    << "*.avi" << true;
    QTest::newRow("two dots") << "a.b.avi"
                              << "*.avi" << true;
    QTest::newRow("longer extension") << "clip.avix"
                                      << "*.avi" << false;
    QTest::newRow("other extension") << "clip.avi.txt"
                                     << "*.avi" << false;
    QTest::newRow("no extension") << "avi"
                                  << "*.avi" << false;
    QTest::newRow("star dot star without dot") << "README"
                                               << "*.*" << true;
    QTest::newRow("question mark") << "a1.avi"
                                   << "a?.avi" << true;
    QTest::newRow("question mark needs one") << "a.avi"
                                             << "a?.avi" << false;
    QTest::newRow("non-ascii case") << QStringLiteral("\u00c9t\u00e9.avi") << QStringLiteral("\u00e9t\u00e9.*") << true;
    QTest::newRow("folds to ascii") << QStringLiteral("clip.\u212Avi") << "*.kvi" << true; // Kelvin sign
    QTest::newRow("non-ascii, other ending") << QStringLiteral("\u00e9t\u00e9.mp4") << "*.avi" << false;
    QTest::newRow("empty pattern") << "clip.avi"
                                   << "" << false;
}

void TestAddFolder::wildcards()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(AddFolder::MatchesWildcard(name, pattern), matches);
    // The byte look that spares decoding never turns away a name that matches.
    const AddFolder::WildcardPattern compiled(pattern);
    QCOMPARE(compiled.matches(name), matches);
    if (matches)
        QVERIFY(compiled.mayMatch(name.toUtf8()));
}

void TestAddFolder::ntfsOrder()
{
    QStringList names{"b.avi", "_x.avi", "A.avi", "a2.avi", "[1].avi", "C.avi"};
    std::sort(names.begin(), names.end(), AddFolder::NtfsNameLess);
    // Upper-cased: letters (0x41..) come before "[" and "_".
    QCOMPARE(names, (QStringList{"A.avi", "a2.avi", "b.avi", "C.avi", "[1].avi", "_x.avi"}));
}

void TestAddFolder::walkGoesLevelByLevel()
{
    TempTree tree;
    tree.make({"A/a1.avi", "A/a2.avi", "A/B/b1.avi", "A/C/c1.avi", "A/B/D/d1.avi", "A/B/D/E/e1.avi", "A/note.txt"});
    QStringList folders{tree.path("A/")};
    AddFolder::GetSubDirectories2016(folders, true);
    QCOMPARE(relativeRows(tree, folders), (QStringList{"A/", "A/B/", "A/C/", "A/B/D/", "A/B/D/E/"}));

    RecordingRows rows;
    QCOMPARE(addTree(tree, tree.path("A"), "*.avi", rows),
             (QStringList{"A/a1.avi", "A/a2.avi", "A/B/b1.avi", "A/C/c1.avi", "A/B/D/d1.avi", "A/B/D/E/e1.avi"}));
}

void TestAddFolder::fileRules()
{
    TempTree tree;
    tree.make({"x.avi", "~tmp.avi", ".hidden.avi", ".avi", "UPPER.AVI", "Mixed.Avi", "notes.txt", "clip.avix", "~folder/t.avi",
               ".dotfolder/d.avi"});
    RecordingRows rows;
    // Tilde and dot-files are left out; folders named so are walked like any other.
    QCOMPARE(addTree(tree, tree.root(), "*.avi", rows),
             (QStringList{"Mixed.Avi", "UPPER.AVI", "x.avi", ".dotfolder/d.avi", "~folder/t.avi"}));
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
    QVERIFY(!AddFolder::FileIsAccessible(tree.path("pipe.avi")));
    QVERIFY(!AddFolder::FileIsAccessible(tree.path("socket.avi")));
    QVERIFY(!AddFolder::FileIsAccessible(tree.root()));
    QVERIFY(AddFolder::FileIsAccessible(tree.path("a.avi")));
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

void TestAddFolder::everyFolderNameIsWalked_data()
{
    // Names as their bytes on disk.
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("Cyrillic") << QByteArray("Москва");
    QTest::newRow("CJK") << QByteArray("日本");
    QTest::newRow("Greek") << QByteArray("Αθήνα");
    QTest::newRow("question mark") << QByteArray("what?");
    QTest::newRow("euro and curly quote") << QByteArray("€’");
    QTest::newRow("emoji") << QByteArray("\xF0\x9F\x8E\xAC clips");
    QTest::newRow("newline") << QByteArray("new\nline");
    QTest::newRow("escape sequence") << QByteArray("\x1B]0;title\x07");
    QTest::newRow("delete") << QByteArray("del\x7F");
    QTest::newRow("C1 control") << QByteArray("a\xC2\x85");
    QTest::newRow("Latin-1 bytes, not UTF-8") << QByteArray("caf\xE9");
    QTest::newRow("stray byte, not UTF-8") << QByteArray("bad\xFF");
}

void TestAddFolder::everyFolderNameIsWalked()
{
    QFETCH(QByteArray, name);
    TempTree tree;
    // The folder holds a file of the same name and a nested folder of the same name below it.
    tree.makeRawFolder(name);
    tree.makeRawFile(name + '/' + name + ".avi");
    tree.makeRawFolder(name + '/' + name);
    tree.makeRawFile(name + '/' + name + "/deep.avi");
    tree.make({"plain/p.avi"});

    RecordingRows rows;
    const QString text = NativeNames::Decode(name);
    QStringList expected{text + '/' + text + ".avi", text + '/' + text + "/deep.avi", "plain/p.avi"};
    QCOMPARE(sorted(addTree(tree, tree.root(), "*.avi", rows)), sorted(expected));
    // Each row leads back to the very bytes on disk, so the converter can open it.
    for (const QString& row : std::as_const(rows.rows)) {
        const QByteArray native = Main::NativePath(row);
        QVERIFY2(::access(native.constData(), R_OK) == 0, native.constData());
    }
}

void TestAddFolder::oddFileNames()
{
    TempTree tree;
    const QStringList names{"new\nline.avi", "q\"uote.avi", "100%.avi", "-lead.avi", QStringLiteral("\u65e5\u672c.avi"),
                            "what?.avi",     "it's.avi"};
    for (const QString& name : names)
        tree.make({"in/" + name});
    tree.makeRawFile("in/bad\xfe.avi"); // not UTF-8: listed all the same, and its bytes survive
    RecordingRows rows;
    QStringList expected;
    for (const QString& name : names)
        expected << "in/" + name;
    expected << "in/" + NativeNames::Decode("bad\xfe.avi");
    QCOMPARE(sorted(addTree(tree, tree.path("in"), "*.avi", rows)), sorted(expected));
    QCOMPARE(Main::NativePath(tree.path(expected.last())), QFile::encodeName(tree.root()) + "/in/bad\xfe.avi");
}

void TestAddFolder::entriesNear260Characters()
{
    TempTree tree;
    // An entry is the folder's path with its final "/".
    const int base = int(tree.root().size()) + 2;
    const QString p = QString(259 - base, u'p');
    const QString q = QString(260 - base, u'q');
    tree.make({p + "/p.avi", p + "/s/s.avi", p + "/s/deeper/d.avi", q + "/q.avi", q + "/qs/qs.avi"});
    QCOMPARE(tree.path(p + "/").size(), 259);
    QCOMPARE(tree.path(q + "/").size(), 260);

    RecordingRows rows;
    // A folder whose entry reaches 260 keeps its own files but is not looked into.
    QCOMPARE(sorted(addTree(tree, tree.root(), "*.avi", rows)), sorted({p + "/p.avi", q + "/q.avi", p + "/s/s.avi"}));
}

void TestAddFolder::manyFilesInOneFolder_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("100") << 100;
    QTest::newRow("101") << 101;
    QTest::newRow("150") << 150;
    QTest::newRow("151") << 151;
}

void TestAddFolder::manyFilesInOneFolder()
{
    QFETCH(int, count);
    TempTree tree;
    QStringList made;
    for (int i = 0; i < count; ++i)
        made << QStringLiteral("f%1.avi").arg(i, 3, 10, QLatin1Char('0'));
    tree.make(made + QStringList{"other.txt"});
    QCOMPARE(AddFolder::GetFilesInFolder(tree.root(), "*.avi"), made);
    QCOMPARE(AddFolder::GetFilesInFolder(tree.root() + "/", "*.AVI"), made);
    QCOMPARE(AddFolder::GetFilesInFolder(tree.path("missing"), "*.*"), QStringList());
}

void TestAddFolder::rootJoinsCollapse()
{
    // The picker gives the root with its separator; the entries then carry doubled separators,
    // which the rows lose. A folder given the same way stands in for "/" here.
    QVERIFY(AddFolder::IsRootFolder("/"));
    QVERIFY(AddFolder::IsRootFolder("//"));
    QVERIFY(!AddFolder::IsRootFolder("/tmp/"));
    TempTree tree;
    tree.make({"a.avi", "sub/b.avi"});
    QStringList folders{tree.root() + "//"};
    AddFolder::GetSubDirectories2016(folders, true);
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
    AddFolder::WalkControl control;
    control.unreadableFolder = [&](const QString& folder, const QString& reason) { told << folder + ": " + reason; };
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    closeFolders(QFileDevice::Permissions());
    RecordingRows rows;
    ReportingProcedure procedure(QStringLiteral("in test "));
    QVERIFY(AddFolder::AddFolderTreeFiles(tree.root(), "*.avi", rows, procedure, control));
    reopenFolders();
    QCOMPARE(relativeRows(tree, rows.rows), quiet);
    QCOMPARE(told, (QStringList{tree.path("closed") + ": " + denied, tree.path("open/shut") + ": " + denied}));

    // The chosen folder itself can be closed the same way (searchable, not readable).
    told.clear();
    QFile::setPermissions(tree.path("closed"), QFileDevice::ExeOwner);
    RecordingRows closedRows;
    AddFolder::AddFolderTreeFiles(tree.path("closed") + '/', "*.avi", closedRows, procedure, control);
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
    AddFolder::WalkControl control;
    control.stopRequested = [&] { return stop.load(); };
    RecordingRows rows;
    // Each folder holds one file.
    rows.onAdd = [&] {
        if (rows.rows.size() == foldersBeforeStop)
            stop = true;
    };
    ReportingProcedure procedure(QStringLiteral("in test "));
    QCOMPARE(AddFolder::AddFolderTreeFiles(tree.root(), "*.avi", rows, procedure, control), walkedWhole);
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

    AddFolder::AddAllFilesInChosenFolder(window, rows);
    AddFolder::AddAllFilesInChosenFolder(window, rows); // twice: every file twice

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
    AddFolder::AddAllFilesInChosenFolder(window, rows);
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
    AddFolder::AddAllFilesInChosenFolder(window, rows);
    QCOMPARE(rows.rows, QStringList());
    QCOMPARE(window.kind, int(CustomPointer));
    QCOMPARE(settings.stored("Extension").toString(), QStringLiteral("avi"));
    QCOMPARE(settings.stored("LastFolder").toString(), QStringLiteral("/remembered/but/gone"));
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].detail, QString()); // a folder that is gone is not preselected
}

QTEST_GUILESS_MAIN(TestAddFolder)
#include "test_addfolder.moc"
