#include "TempSettings.h"
#include "TempTree.h"
#include "common/NativeNames.h"
#include "filelist/FileListModel.h"
#include "filelist/KeptList.h"

#include <QSignalSpy>
#include <QtTest>

// The kept file list without the window: what is written comes back, and a list that is damaged
// or gone never stops a start.
class TestKeptList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptBesideTheSettings();
    void roundTrip_data();
    void roundTrip();
    void damagedListGivesNoRows_data();
    void damagedListGivesNoRows();
    void writingReplacesTheListWhole();
    void unwritablePlaceIsSaid();
    void restoreMarksWhatIsGone();
};

void TestKeptList::keptBesideTheSettings()
{
    TempSettings settings;
    QCOMPARE(KeptList::FilePath(), settings.folder() + QStringLiteral("/Veltrane/Clipwend.filelist"));
}

void TestKeptList::roundTrip_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("empty list") << QStringList();
    QTest::newRow("order and duplicates") << QStringList{"/v/b.avi", "/v/a.avi", "/v/b.avi"};
    QTest::newRow("line breaks, tabs and spaces") << QStringList{"/v/two\nlines.avi", "/v/tab\there .avi", "/v/cr\r.avi"};
    QTest::newRow("not UTF-8") << QStringList{NativeNames::Decode("/v/caf\xe9.avi"), NativeNames::Decode("/v/\xff\xfe/x.avi")};
    QTest::newRow("beyond the basic plane") << QStringList{QStringLiteral("/v/\U0001F3AC film.avi")};
}

void TestKeptList::roundTrip()
{
    QFETCH(QStringList, paths);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("list"));
    QVERIFY(KeptList::Write(file, paths));
    QCOMPARE(KeptList::Read(file), paths);

    // On disk each path is its own bytes, ended by a NUL.
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    for (const QString& path : paths)
        QVERIFY(bytes.contains('\0' + NativeNames::Encode(path) + '\0'));
}

void TestKeptList::damagedListGivesNoRows_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folderInstead");

    const QByteArray header("clipwend file list 1\0", 21);
    QTest::newRow("no list") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("cut short") << header + "/v/a.avi" << false;
    QTest::newRow("another kind of file") << QByteArray("[General]\nText1=/v\n", 19) << false;
    QTest::newRow("a later format") << QByteArray("clipwend file list 2\0/v/a.avi\0", 30) << false;
    QTest::newRow("a path that is not absolute") << header + QByteArray("/v/a.avi\0b.avi\0", 15) << false;
    QTest::newRow("an empty path") << header + QByteArray("/v/a.avi\0\0", 10) << false;
    QTest::newRow("a folder in its place") << QByteArray() << true;
}

void TestKeptList::damagedListGivesNoRows()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folderInstead);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("list"));
    if (folderInstead) {
        QVERIFY(QDir().mkdir(file));
    } else if (!content.isNull()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    QCOMPARE(KeptList::Read(file), QStringList());
    FileListModel list;
    KeptList::Restore(list, file);
    QCOMPARE(list.rowCount(), 0);
}

void TestKeptList::writingReplacesTheListWhole()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("deeper/list")); // the settings folder may not be there yet
    QVERIFY(KeptList::Write(file, {"/v/a.avi", "/v/b.avi"}));
    QVERIFY(KeptList::Write(file, {"/v/c.avi"}));
    QCOMPARE(KeptList::Read(file), QStringList{"/v/c.avi"});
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
    QVERIFY(!KeptList::Write(blocker.fileName() + QStringLiteral("/list"), {"/v/a.avi"}, &error));
    QVERIFY(!error.isEmpty());
}

void TestKeptList::restoreMarksWhatIsGone()
{
    TempTree clips;
    clips.make({"a.avi", "folder/"});
    clips.makeRawFile("caf\xe9.avi");
    const QStringList kept{clips.path("gone.avi"), clips.path("a.avi"), clips.path(NativeNames::Decode("caf\xe9.avi")),
                           clips.path("a.avi/inside.avi"), clips.path("folder")};
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("list"));
    QVERIFY(KeptList::Write(file, kept));

    FileListModel list;
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    list.AddFileRow(QStringLiteral("/already/there.avi"));
    KeptList::Restore(list, file);
    QCOMPARE(list.paths(), QStringList{"/already/there.avi"} + kept);
    using K = RowState::Kind;
    QList<K> kinds;
    for (int position = 1; position <= list.rowCount(); ++position)
        kinds << list.rowState(position).kind;
    QCOMPARE(kinds, (QList<K>{K::None, K::Missing, K::None, K::None, K::Missing, K::None}));
    QVERIFY(!list.rowState(2).reason.isEmpty());
    // The views hear of all the rows in one announcement.
    QCOMPARE(inserted.size(), 0);
    list.announcePendingRows();
    QCOMPARE(inserted.size(), 1);
}

QTEST_GUILESS_MAIN(TestKeptList)
#include "test_keptlist.moc"
