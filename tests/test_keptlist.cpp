/*
 * Tests the kept file list through three layers: KeptList's static functions write, read, check
 * and merge the file, restore fills a FileListModel from it, and KeptListKeeper binds one model to
 * one file, restoring it first and keeping later changes with keepNow or on its own. TempSettings
 * gives each test its own settings folder, and ScriptedDialogs collects the messages a keeper
 * would show. Each slot works in its own temporary folder, so no slot reads another's list.
 */
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "TempTree.h"
#include "common/NativeNames.h"
#include "filelist/FileListModel.h"
#include "filelist/KeptList.h"
#include "filelist/KeptListKeeper.h"

#include <QSignalSpy>
#include <QtTest>

// The kept file list without the window: what is written comes back, a list that is damaged
// gives what can be read and is kept aside, changes are on disk without a close, and two
// windows keep each other's changes.
namespace {

// A file that cannot be opened reads as an empty array.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestKeptList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptBesideTheSettings();
    void roundTrip_data();
    void roundTrip();
    void damagedListKeepsWhatCanBeRead_data();
    void damagedListKeepsWhatCanBeRead();
    void writingReplacesTheListWhole();
    void unwritablePlaceIsSaid();
    void restoreMarksWhatIsGone();
    void changesAreKeptWithoutAClose();
    void twoWindowsKeepEachOthersChanges();
    void mergeAppliesOwnChanges_data();
    void mergeAppliesOwnChanges();
};

void TestKeptList::keptBesideTheSettings()
{
    TempSettings settings;
    // The list lives in a "Veltrane" folder inside the settings folder, named "Clipwend.filelist".
    QCOMPARE(KeptList::filePath(), settings.folder() + QStringLiteral("/Veltrane/Clipwend.filelist"));
}

void TestKeptList::roundTrip_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("empty list") << QStringList();
    // Duplicates and their order must come back as written, not collapsed or sorted.
    QTest::newRow("order and duplicates") << QStringList{"/v/b.avi", "/v/a.avi", "/v/b.avi"};
    // Entries end at a NUL, so newlines, tabs and carriage returns in names need no escaping.
    QTest::newRow("line breaks, tabs and spaces") << QStringList{"/v/two\nlines.avi", "/v/tab\there .avi", "/v/cr\r.avi"};
    // Names whose bytes are not valid UTF-8 must give back the same QString and, on disk, their
    // own bytes.
    QTest::newRow("not UTF-8") << QStringList{NativeNames::decode("/v/caf\xe9.avi"), NativeNames::decode("/v/\xff\xfe/x.avi")};
    QTest::newRow("beyond the basic plane") << QStringList{QStringLiteral("/v/\U0001F3AC film.avi")};
}

void TestKeptList::roundTrip()
{
    QFETCH(QStringList, paths);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("list"));
    QVERIFY(KeptList::write(file, paths));
    QCOMPARE(KeptList::read(file), paths);

    // On disk each path is its own bytes, ended by a NUL.
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    for (const QString& path : paths)
        QVERIFY(bytes.contains('\0' + NativeNames::encode(path) + '\0'));
}

void TestKeptList::damagedListKeepsWhatCanBeRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folderInstead");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<bool>("damaged");

    // 20 characters and a NUL, 21 bytes; the length must be given because a plain C string would
    // stop at the NUL.
    const QByteArray header("clipwend file list 1\0", 21);
    // A null array writes no file at all, while the empty but non-null array on the next row makes
    // an empty file; the isNull check below tells them apart.
    QTest::newRow("no list") << QByteArray() << false << QStringList() << false;
    QTest::newRow("empty file") << QByteArray("") << false << QStringList() << false;
    // 15 bytes stop inside "/v/b.avi", so the last entry has no NUL: the whole first entry is kept
    // and the list counts as damaged.
    QTest::newRow("cut short in an entry") << header + QByteArray("/v/a.avi\0/v/b.a", 15) << false << QStringList{"/v/a.avi"}
                                           << true;
    QTest::newRow("cut short in the header") << QByteArray("clipwend fi") << false << QStringList() << true;
    QTest::newRow("another kind of file") << QByteArray("[General]\nText1=/v\n", 19) << false << QStringList() << true;
    QTest::newRow("random bytes") << QByteArray::fromHex("8f00e3c1002f7600ff") << false << QStringList() << true;
    // A higher version number is damaged, and none of its entries is taken, even though they look
    // readable.
    QTest::newRow("a later format") << QByteArray("clipwend file list 2\0/v/a.avi\0", 30) << false << QStringList() << true;
    // The relative "b.avi" is dropped and the absolute paths on either side of it are kept.
    QTest::newRow("a path that is not absolute")
        << header + QByteArray("/v/a.avi\0b.avi\0/v/c.avi\0", 24) << false << QStringList{"/v/a.avi", "/v/c.avi"} << true;
    QTest::newRow("an empty path") << header + QByteArray("/v/a.avi\0\0", 10) << false << QStringList{"/v/a.avi"} << true;
    // A folder where the file should be gives no rows and no message, and is not treated as
    // damaged.
    QTest::newRow("a folder in its place") << QByteArray() << true << QStringList() << false;
}

void TestKeptList::damagedListKeepsWhatCanBeRead()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folderInstead);
    QFETCH(QStringList, kept);
    QFETCH(bool, damaged);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("list"));
    if (folderInstead) {
        QVERIFY(QDir().mkdir(file));
    } else if (!content.isNull()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    // read, readContents and restore must agree on the same rows.
    QCOMPARE(KeptList::read(file), kept);
    QCOMPARE(KeptList::readContents(file).damaged, damaged);
    FileListModel list;
    KeptList::restore(list, file);
    QCOMPARE(list.paths(), kept);

    // A window starting on it lists the same rows, keeps the damaged list aside and says so once;
    // the rows read become the list.
    ScriptedDialogs dialogs;
    FileListModel window;
    KeptListKeeper keeper(window, file);
    keeper.restore();
    QCOMPARE(window.paths(), kept);
    const QString aside = file + QStringLiteral(".damaged");
    QCOMPARE(dialogs.messages().size(), damaged ? 1 : 0);
    if (!damaged)
        return;
    // The message ends with the path the damaged bytes were moved to.
    QVERIFY(dialogs.messages().first().endsWith(u'\n' + aside));
    QCOMPARE(bytesOf(aside), content);
    // After restore the file holds the rows read, so it is no longer damaged and reads the same.
    QCOMPARE(KeptList::readContents(file).damaged, false);
    QCOMPARE(KeptList::read(file), kept);

    // A list damaged again later does not replace the first one kept aside.
    QFile again(file);
    QVERIFY(again.open(QIODevice::WriteOnly));
    again.write("x");
    again.close();
    FileListModel next;
    KeptListKeeper(next, file).restore();
    QCOMPARE(bytesOf(aside), content);
    // A second damaged list gets the suffix "-2" instead of overwriting the first.
    QCOMPARE(bytesOf(aside + QStringLiteral("-2")), QByteArray("x"));
    QCOMPARE(dialogs.messages().size(), 2);
}

void TestKeptList::writingReplacesTheListWhole()
{
    QTemporaryDir folder;
    // write must create the missing "deeper" folder itself.
    const QString file = folder.filePath(QStringLiteral("deeper/list")); // the settings folder may not be there yet
    QVERIFY(KeptList::write(file, {"/v/a.avi", "/v/b.avi"}));
    QVERIFY(KeptList::write(file, {"/v/c.avi"}));
    QCOMPARE(KeptList::read(file), QStringList{"/v/c.avi"});
    // Nothing of the writing is left beside it.
    QCOMPARE(QDir(folder.filePath(QStringLiteral("deeper"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"list"});
}

void TestKeptList::unwritablePlaceIsSaid()
{
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    QString error;
    // A regular file standing where a folder is needed makes write fail, with the reason given
    // through the pointer.
    QVERIFY(!KeptList::write(blocker.fileName() + QStringLiteral("/list"), {"/v/a.avi"}, &error));
    QVERIFY(!error.isEmpty());
}

void TestKeptList::restoreMarksWhatIsGone()
{
    TempTree clips;
    clips.make({"a.avi", "folder/"});
    clips.makeRawFile("caf\xe9.avi");
    // The paths are a missing file, an existing file, a name that is not UTF-8, a path below a
    // regular file, and a folder.
    const QStringList kept{clips.path("gone.avi"), clips.path("a.avi"), clips.path(NativeNames::decode("caf\xe9.avi")),
                           clips.path("a.avi/inside.avi"), clips.path("folder")};
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("list"));
    QVERIFY(KeptList::write(file, kept));

    FileListModel list;
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    list.addRow(QStringLiteral("/already/there.avi"));
    KeptList::restore(list, file);
    QCOMPARE(list.paths(), QStringList{"/already/there.avi"} + kept);
    using K = RowState::Kind;
    QList<K> kinds;
    // Row positions start at 1, and position 1 is the row added before restore.
    for (int position = 1; position <= list.rowCount(); ++position)
        kinds << list.rowState(position).kind;
    QCOMPARE(kinds, (QList<K>{K::None, K::Missing, K::None, K::None, K::Missing, K::None}));
    // Position 2 is gone.avi, which is marked Missing with a reason.
    QVERIFY(!list.rowState(2).reason.isEmpty());
    // The views hear of all the rows in one announcement.
    QCOMPARE(inserted.size(), 0);
    list.announcePendingRows();
    QCOMPARE(inserted.size(), 1);
}

void TestKeptList::changesAreKeptWithoutAClose()
{
    TempSettings settings;
    const QString file = KeptList::filePath();
    FileListModel list;
    KeptListKeeper keeper(list, file);
    keeper.restore();
    // Restoring with no file and no rows writes nothing.
    QVERIFY(!QFile::exists(file)); // nothing listed, nothing to keep

    // A burst of additions is written together once the program gets its events again, and
    // nothing waits for the window to close: a killed program keeps what it listed.
    QStringList paths;
    for (int i = 0; i < 10000; ++i)
        paths << QStringLiteral("/v/clip %1.avi").arg(i);
    for (const QString& path : std::as_const(paths))
        list.addRow(path);
    // Right after the additions nothing is on disk yet; QTRY_COMPARE runs the event loop until the
    // single write lands.
    QVERIFY(!QFile::exists(file));
    QTRY_COMPARE(KeptList::read(file), paths);

    list.swapRows(1, 2);
    list.removeRowAt(3);
    QTRY_COMPARE(KeptList::read(file), list.paths());
    list.clear();
    QTRY_COMPARE(KeptList::read(file), QStringList());
    QCOMPARE(QDir(settings.folder() + QStringLiteral("/Veltrane")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"Clipwend.filelist"}); // no lock or temporary file left beside it
}

void TestKeptList::twoWindowsKeepEachOthersChanges()
{
    TempSettings settings;
    const QString file = KeptList::filePath();
    QVERIFY(KeptList::write(file, {"/v/a.avi", "/v/b.avi"}));
    FileListModel first;
    FileListModel second;
    KeptListKeeper firstKeeper(first, file);
    KeptListKeeper secondKeeper(second, file);
    firstKeeper.restore();
    secondKeeper.restore();

    first.addRow(QStringLiteral("/v/c.avi"));
    // Tracing it: the first window adds c to the saved a, b, giving a, b, c on disk. The second
    // removes a from its a, b; merged with a, b, c on disk, that gives b, c.
    QVERIFY(firstKeeper.keepNow());
    second.removeRowAt(1);
    QVERIFY(secondKeeper.keepNow());
    QCOMPARE(KeptList::read(file), (QStringList{"/v/b.avi", "/v/c.avi"}));

    // Closing in either order changes nothing more: neither window changed anything since.
    QVERIFY(firstKeeper.keepNow());
    QVERIFY(secondKeeper.keepNow());
    QCOMPARE(KeptList::read(file), (QStringList{"/v/b.avi", "/v/c.avi"}));

    // A row the first window drags keeps its new place; the other window's rows stay.
    first.swapRows(2, 3);
    QVERIFY(firstKeeper.keepNow());
    QCOMPARE(KeptList::read(file), (QStringList{"/v/c.avi", "/v/b.avi"}));
}

void TestKeptList::mergeAppliesOwnChanges_data()
{
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QStringList>("mine");
    QTest::addColumn<QStringList>("theirs");
    QTest::addColumn<QStringList>("merged");
    const QStringList ab{"a", "b"};
    // saved is what this window last kept, mine its rows now, theirs the file now. Only the
    // changes from saved to mine are applied to theirs.
    QTest::newRow("alone: the window's list as it is") << ab << QStringList{"c", "b", "a"} << ab << QStringList{"c", "b", "a"};
    // Removing a is applied to theirs a, b, c, giving b, c, so the other window's c stays.
    QTest::newRow("another window added") << ab << QStringList{"b"} << QStringList{"a", "b", "c"} << QStringList{"b", "c"};
    QTest::newRow("another window removed") << ab << QStringList{"a", "b", "d"} << QStringList{"b"} << QStringList{"b", "d"};
    QTest::newRow("both removed the same") << ab << QStringList{"b"} << QStringList{"b"} << QStringList{"b"};
    QTest::newRow("a second row of one file")
        << ab << QStringList{"a", "b", "a"} << QStringList{"a", "b", "c"} << QStringList{"a", "b", "a", "c"};
    // Only one of the two rows of a was removed, so a single a is taken from theirs a, a, b,
    // leaving a, b.
    QTest::newRow("one of two rows of a file removed")
        << QStringList{"a", "a"} << QStringList{"a"} << QStringList{"a", "a", "b"} << QStringList{"a", "b"};
    // With the file gone, nothing is left but this window's own addition, c.
    QTest::newRow("the list gone meanwhile") << ab << QStringList{"a", "b", "c"} << QStringList() << QStringList{"c"};
}

void TestKeptList::mergeAppliesOwnChanges()
{
    QFETCH(QStringList, saved);
    QFETCH(QStringList, mine);
    QFETCH(QStringList, theirs);
    // QTEST compares the result with the row's "merged" column.
    QTEST(KeptList::merge(saved, mine, theirs), "merged");
}

QTEST_GUILESS_MAIN(TestKeptList)
#include "test_keptlist.moc"
