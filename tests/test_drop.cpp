#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "TempTree.h"
#include "app/ui/Form1.h"
#include "filelist/FileListModel.h"
#include "filelist/ui/FileListView.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QtTest>

namespace {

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
bool dragOver(Form1& form, const QMimeData& data)
{
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.ListView1->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.ListView1->viewport(), &move);
    return enter.isAccepted() && move.isAccepted();
}

void drop(Form1& form, const QMimeData& data)
{
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.ListView1->viewport(), &event);
}

} // namespace

class TestDrop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dataWithoutFilesIsRefused_data();
    void dataWithoutFilesIsRefused();
    void droppedItems_data();
    void droppedItems();
};

void TestDrop::dataWithoutFilesIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << "text";
    QTest::newRow("web address") << "web";
    QTest::newRow("nothing") << "empty";
}

void TestDrop::dataWithoutFilesIsRefused()
{
    QFETCH(QString, kind);
    TempSettings settings;
    ScriptedDialogs dialogs;
    Form1 form;
    form.show();
    QMimeData data;
    if (kind == "text")
        data.setText("/tmp/a.avi");
    else if (kind == "web")
        data.setUrls({QUrl("https://www.veltrane.example/a.avi")});
    QVERIFY(!dragOver(form, data));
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
    QTest::newRow("a folder: every file, by level, no tilde or dot files")
        << QStringList{"F"} << QStringList{"F/a.avi", "F/notes.txt", "F/sub/b.avi"};
    QTest::newRow("two folders, each once, in order")
        << QStringList{"G", "F"} << QStringList{"G/g.mp4", "F/a.avi", "F/notes.txt", "F/sub/b.avi"};
    QTest::newRow("file, folder, file keep the dropped order")
        << QStringList{"loose/readme.txt", "G", "loose/~tmp.avi"}
        << QStringList{"loose/readme.txt", "G/g.mp4", "loose/~tmp.avi"};
    QTest::newRow("a vanished path is skipped") << QStringList{"!gone.avi", "loose/readme.txt"}
                                                << QStringList{"loose/readme.txt"};
    QTest::newRow("the same file twice") << QStringList{"F/a.avi", "F/a.avi"} << QStringList{"F/a.avi", "F/a.avi"};
}

void TestDrop::droppedItems()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, expected);

    TempSettings settings;
    ScriptedDialogs dialogs;
    TempTree tree;
    tree.make({"loose/readme.txt", "loose/~tmp.avi", "loose/.hidden.avi", "F/a.avi", "F/~tmp.avi", "F/.dot.avi",
               "F/notes.txt", "F/sub/b.avi", "G/g.mp4"});
    Form1 form;
    form.show();
    form.fileList().AddFileRow("/already/there.avi");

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

QTEST_MAIN(TestDrop)
#include "test_drop.moc"
