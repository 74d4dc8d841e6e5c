#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "app/ui/Form1.h"
#include "filelist/FileListModel.h"
#include "filelist/RowReorder.h"
#include "filelist/ui/FileListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace {

// A shown main window with its settings in a temporary folder and scripted dialogs.
struct Window {
    TempSettings settings;
    ScriptedDialogs dialogs;
    Form1 form;

    explicit Window(const QStringList& rows = {})
    {
        form.show();
        for (const QString& row : rows)
            form.fileList().AddFileRow(row);
        QCoreApplication::processEvents();
    }

    FileListView* list() { return form.ListView1; }
    QStringList rows() { return form.fileList().paths(); }
    QPoint centreOf(int position) { return list()->visualRect(list()->model()->index(position - 1, 0)).center(); }

    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons held, int screenY = 330)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, QPointF(at.x(), screenY), button, held, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &event);
    }
    void press(int position) { mouse(QEvent::MouseButtonPress, centreOf(position), Qt::LeftButton); }
    void pressAt(const QPoint& at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void moveOver(int position, int screenY = 330) { mouse(QEvent::MouseMove, centreOf(position), Qt::LeftButton, screenY); }
    void release(int position) { mouse(QEvent::MouseButtonRelease, centreOf(position), Qt::NoButton); }
    void select(int position)
    {
        press(position);
        release(position);
    }
};

} // namespace

class TestFileList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listControlAsSetUp();
    void appendAndContains();
    void removal_data();
    void removal();
    void doubleClickRemovesTheSelectedRow();
    void clearList();
    void reorder_data();
    void reorder();
    void reorderCarriesTheRowClickedLast();
    void reorderPointers();
    void reorderScrollsByScreenRows_data();
    void reorderScrollsByScreenRows();
    void movesKeepTheHourglass();
    void addByDialog_data();
    void addByDialog();
    void addByDialogTwiceGivesTwoRows();
};

void TestFileList::listControlAsSetUp()
{
    Window w;
    w.form.Form_Load();
    QCOMPARE(w.list()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("AVI File(s)"));
    QCOMPARE(w.list()->header()->count(), 1);
    QCOMPARE(w.list()->font().family(), QStringLiteral("Arial"));
    QVERIFY(w.list()->font().bold());
    QCOMPARE(w.list()->font().pointSize(), 9);
    QVERIFY(w.list()->toolTip().startsWith(QStringLiteral("Drag and drop files here.")));
    QVERIFY(!w.list()->dragEnabled());
    QVERIFY(w.list()->viewport()->acceptDrops());
}

void TestFileList::appendAndContains()
{
    Window w;
    FileListModel& list = w.form.fileList();
    QVERIFY(!list.ListContains("/v/a.avi"));
    list.AddFileRow("/v/a.avi");
    list.AddFileRow("/v/a.avi");
    QCOMPARE(list.rowCount(), 2); // seen at once by the procedures...
    QCOMPARE(w.list()->model()->rowCount(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(w.list()->model()->rowCount(), 2); // ...and by the view once the event loop ran
    QVERIFY(list.ListContains("/v/a.avi"));
    QVERIFY(!list.ListContains("/v/A.avi"));
    QVERIFY(!list.ListContains("/v/a.av"));
}

void TestFileList::removal_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QStringList>("expected");

    const QStringList abc{"/a.avi", "/b.avi", "/c.avi"};
    QTest::newRow("delete") << abc << 2 << int(Qt::Key_Delete) << 0 << false << QStringList{"/a.avi", "/c.avi"};
    QTest::newRow("shift+delete") << abc << 3 << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << false
                                  << QStringList{"/a.avi", "/b.avi"};
    QTest::newRow("ctrl+alt+delete") << abc << 1 << int(Qt::Key_Delete) << int(Qt::ControlModifier | Qt::AltModifier) << false
                                     << QStringList{"/b.avi", "/c.avi"};
    QTest::newRow("backspace does nothing") << abc << 2 << int(Qt::Key_Backspace) << 0 << false << abc;
    QTest::newRow("no selection") << abc << 0 << int(Qt::Key_Delete) << 0 << false << abc;
    QTest::newRow("empty list") << QStringList() << 0 << int(Qt::Key_Delete) << 0 << false << QStringList();
    QTest::newRow("busy") << abc << 2 << int(Qt::Key_Delete) << 0 << true << abc;
}

void TestFileList::removal()
{
    QFETCH(QStringList, rows);
    QFETCH(int, selected);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, busy);
    QFETCH(QStringList, expected);

    Window w(rows);
    if (selected)
        w.select(selected);
    if (busy)
        w.form.setMousePointer(Hourglass);
    QTest::keyClick(w.list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.rows(), expected);
    QCOMPARE(w.dialogs.shown.size(), 0);

    if (busy) { // once the work has ended the same key removes the row
        w.form.setMousePointer(DefaultPointer);
        QTest::keyClick(w.list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w.rows(), (QStringList{"/a.avi", "/c.avi"}));
    }
}

void TestFileList::doubleClickRemovesTheSelectedRow()
{
    Window w({"/a.avi", "/b.avi", "/c.avi"});
    w.select(1);
    // The selected row goes, whatever lies under the pointer: here the empty space below the rows.
    const QPoint below(5, w.list()->viewport()->height() - 2);
    w.mouse(QEvent::MouseButtonDblClick, below, Qt::LeftButton);
    QCOMPARE(w.rows(), (QStringList{"/b.avi", "/c.avi"}));

    w.select(2);
    w.mouse(QEvent::MouseButtonDblClick, w.centreOf(2), Qt::LeftButton);
    QCOMPARE(w.rows(), QStringList{"/b.avi"});
}

void TestFileList::clearList()
{
    Window w({"/a.avi", "/b.avi"});
    w.form.setMousePointer(Hourglass);
    w.form.PushButton7->click();
    QCOMPARE(w.rows().size(), 2);
    w.form.setMousePointer(DefaultPointer);
    w.form.PushButton7->click();
    QCOMPARE(w.rows(), QStringList());
    QCOMPARE(w.list()->model()->rowCount(), 0);
    w.form.PushButton7->click(); // an empty list is fine too
    QCOMPARE(w.dialogs.shown.size(), 0);
}

void TestFileList::reorder_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<int>>("movesOver");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("selected");

    const QStringList abc{"A", "B", "C"};
    QTest::newRow("one step down") << abc << 1 << QList<int>{2} << QStringList{"B", "A", "C"} << 2;
    QTest::newRow("slowly to the end") << abc << 1 << QList<int>{2, 3} << QStringList{"B", "C", "A"} << 3;
    QTest::newRow("jump swaps the two") << abc << 1 << QList<int>{3} << QStringList{"C", "B", "A"} << 3;
    QTest::newRow("up again") << abc << 3 << QList<int>{2, 1} << QStringList{"C", "A", "B"} << 1;
    QTest::newRow("there and back") << abc << 1 << QList<int>{2, 1} << abc << 1;
    QTest::newRow("same text changes nothing")
        << QStringList{"A", "A", "C"} << 1 << QList<int>{2} << QStringList{"A", "A", "C"} << 1;
}

void TestFileList::reorder()
{
    QFETCH(QStringList, rows);
    QFETCH(int, clicked);
    QFETCH(QList<int>, movesOver);
    QFETCH(QStringList, expected);
    QFETCH(int, selected);

    Window w(rows);
    w.press(clicked);
    for (int position : movesOver)
        w.moveOver(position);
    w.release(movesOver.last());
    QCOMPARE(w.rows(), expected);
    QCOMPARE(w.list()->selectedPosition(), selected);
}

void TestFileList::reorderCarriesTheRowClickedLast()
{
    Window w({"A", "B", "C"});
    // No row clicked since the window opened: a pressed move changes nothing.
    w.mouse(QEvent::MouseButtonPress, QPoint(5, w.list()->viewport()->height() - 2), Qt::LeftButton);
    w.moveOver(1);
    w.moveOver(2);
    QCOMPARE(w.rows(), (QStringList{"A", "B", "C"}));
    w.release(2);

    // A click on B picks it up; the release keeps it, and a later press on empty space carries it.
    w.select(2);
    QCOMPARE(w.list()->reorder().draggedPosition(), 2);
    w.moveOver(3, 330); // no button down: nothing moves
    QCOMPARE(w.rows(), (QStringList{"A", "B", "C"}));
    w.pressAt(QPoint(5, w.list()->viewport()->height() - 2));
    w.moveOver(3);
    QCOMPARE(w.rows(), (QStringList{"A", "C", "B"}));

    // A removed row counts as none.
    w.release(3);
    w.select(3);
    QTest::keyClick(w.list(), Qt::Key_Delete);
    QCOMPARE(w.list()->reorder().draggedPosition(), 0);
    w.press(1);
    w.moveOver(2);
    QCOMPARE(w.rows(), (QStringList{"C", "A"}));
}

void TestFileList::reorderPointers()
{
    Window w({"A", "B"});
    QCOMPARE(w.list()->listPointer(), 0);
    w.press(1);
    QCOMPARE(w.list()->listPointer(), int(CustomPointer));
    QCOMPARE(w.list()->viewport()->cursor().shape(), Qt::BitmapCursor); // our drag.ico
    w.release(1);
    QCOMPARE(w.list()->listPointer(), int(ArrowPointer));
    QCOMPARE(w.list()->viewport()->cursor().shape(), Qt::ArrowCursor);
}

void TestFileList::reorderScrollsByScreenRows_data()
{
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("screenY");
    QTest::addColumn<int>("scrollChange"); // -1 up, 0 none, 1 down

    QTest::newRow("down at 365") << true << 365 << 1;
    QTest::newRow("down far below") << true << 900 << 1;
    QTest::newRow("not at 364") << true << 364 << 0;
    QTest::newRow("not at 305 going up") << false << 305 << 0;
    QTest::newRow("up at 304") << false << 304 << -1;
    QTest::newRow("up at 0") << false << 0 << -1;
}

void TestFileList::reorderScrollsByScreenRows()
{
    QFETCH(bool, down);
    QFETCH(int, screenY);
    QFETCH(int, scrollChange);

    QStringList rows;
    for (int i = 1; i <= 60; ++i)
        rows << QStringLiteral("/clip%1.avi").arg(i);
    Window w(rows);
    QScrollBar* bar = w.list()->verticalScrollBar();
    if (!down)
        bar->setValue(20);
    // The pointer moves onto the edge row of the visible part, from its neighbour inside.
    const int firstVisible = w.list()->indexAt(QPoint(5, 1)).row() + 1;
    const int lastVisible = w.list()->indexAt(QPoint(5, w.list()->viewport()->height() - 1)).row();
    const int from = down ? lastVisible - 1 : firstVisible + 1;
    const int to = down ? lastVisible : firstVisible;
    const int before = bar->value();
    w.press(from);
    w.moveOver(to, screenY);
    QCOMPARE(w.rows().at(to - 1), rows.at(from - 1));
    QCOMPARE(qBound(-1, bar->value() - before, 1), scrollChange);
}

void TestFileList::movesKeepTheHourglass()
{
    Window w({"A", "B"});
    w.form.setMousePointer(CustomPointer);
    w.mouse(QEvent::MouseMove, w.centreOf(1), Qt::NoButton);
    QCOMPARE(w.form.mousePointer(), int(DefaultPointer));
    w.form.setMousePointer(Hourglass);
    w.press(1);
    w.moveOver(2); // reordering does not look at the busy state
    QCOMPARE(w.form.mousePointer(), int(Hourglass));
    QCOMPARE(w.rows(), (QStringList{"B", "A"}));
}

void TestFileList::addByDialog_data()
{
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("tooMany");

    // Four names that fill the 30000-character result exactly: "/c", then NUL + name each, two NULs.
    const QString longName = QString(7498, u'n');
    const QStringList filling(4, "/c/" + longName);

    QTest::newRow("cancel") << QStringList() << QStringList() << false;
    QTest::newRow("one file as returned") << QStringList{"/clips/a.avi"} << QStringList{"/clips/a.avi"} << false;
    QTest::newRow("one file, separators kept") << QStringList{"/clips//a.avi"} << QStringList{"/clips//a.avi"} << false;
    QTest::newRow("two files in order") << QStringList{"/clips/b.avi", "/clips/a.avi"}
                                        << QStringList{"/clips/b.avi", "/clips/a.avi"} << false;
    QTest::newRow("two files at the root") << QStringList{"/a.avi", "/b.avi"} << QStringList{"/a.avi", "/b.avi"} << false;
    QTest::newRow("buffer exactly full") << filling << filling << false;
    QTest::newRow("one character too many") << QStringList(4, "/c/" + longName + "x") << QStringList() << true;
}

void TestFileList::addByDialog()
{
    QFETCH(QStringList, picked);
    QFETCH(QStringList, expected);
    QFETCH(bool, tooMany);

    Window w;
    w.dialogs.fileAnswers << picked;
    w.form.PushButton1->click();
    QCOMPARE(w.rows(), expected);
    QCOMPARE(w.dialogs.shown.first().text, QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"));
    QCOMPARE(w.dialogs.shown.first().detail, QStringLiteral("AVI Files (*.avi)"));
    const QStringList message{"You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button."};
    QCOMPARE(w.dialogs.messages(), tooMany ? message : QStringList());
    QCOMPARE(w.dialogs.errors(), QStringList());
}

void TestFileList::addByDialogTwiceGivesTwoRows()
{
    Window w({"/clips/a.avi"});
    w.dialogs.fileAnswers << QStringList{"/clips/a.avi"} << QStringList{"/clips/a.avi", "/clips/b.avi"};
    w.form.PushButton1->click();
    w.form.PushButton1->click();
    QCOMPARE(w.rows(), (QStringList{"/clips/a.avi", "/clips/a.avi", "/clips/a.avi", "/clips/b.avi"}));
}

QTEST_MAIN(TestFileList)
#include "test_filelist.moc"
