/*
 * Drives the main window's file list as a user would. It sends mouse, key and context-menu events
 * to the FileListView's viewport and reads the rows back through FileListModel. The Window helper
 * bundles temporary settings, scripted dialogs and a shown MainWindow, so every test starts with
 * empty settings and records dialogs instead of showing them. The tests cover removing, clearing,
 * drag-reordering with scrolling, adding through the file dialog, cell texts and accessibility,
 * column widths, the row menu, the list kept on disk, and RunRows following files as rows move.
 * Rows are addressed by one-based positions while model indexes start at zero, hence position - 1
 * in the helpers.
 */
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "TempTree.h"
#include "app/ui/MainWindow.h"
#include "common/NativeNames.h"
#include "filelist/FileListModel.h"
#include "filelist/KeptList.h"
#include "filelist/RowReorder.h"
#include "filelist/RunRows.h"
#include "filelist/ui/FileListView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <memory>

// Needed so RowState can be a data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(RowState)

namespace {

// A shown main window with its settings in a temporary folder and scripted dialogs.
struct Window {
    // settings and dialogs are declared before form, so they are built before the window and
    // destroyed after it, as members go in reverse order.
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;

    explicit Window(const QStringList& rows = {})
    {
        // Rows are added after show(). processEvents() follows because the view only sees added
        // rows once the event loop has run, as appendAndContains shows.
        form.show();
        for (const QString& row : rows)
            form.fileList().addRow(row);
        QCoreApplication::processEvents();
    }

    FileListView* list() { return form.fileListView; }
    QStringList rows() { return form.fileList().paths(); }
    // The position is one-based, so the model row is position - 1. The centre of that row's first
    // cell is the point the mouse helpers aim at.
    QPoint centreOf(int position) { return list()->visualRect(list()->model()->index(position - 1, 0)).center(); }

    // Moves carry no button of their own, while presses and releases use the left button. screenY
    // is the global y. The default of 330 lies between the scroll edges checked in
    // reorderScrollsByScreenRows (up at 304 or less, down at 365 or more), so ordinary moves never
    // scroll.
    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons held, int screenY = 330)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, QPointF(at.x(), screenY), button, held, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &event);
    }
    void press(int position) { mouse(QEvent::MouseButtonPress, centreOf(position), Qt::LeftButton); }
    void pressAt(const QPoint& at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void moveOver(int position, int screenY = 330) { mouse(QEvent::MouseMove, centreOf(position), Qt::LeftButton, screenY); }
    // A release reports no buttons still held.
    void release(int position) { mouse(QEvent::MouseButtonRelease, centreOf(position), Qt::NoButton); }
    void select(int position)
    {
        press(position);
        release(position);
    }
    // A Ctrl+click, which adds the row to the selection.
    void addToSelection(int position)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(position));
    }

    QString cell(int position, int column, int role = Qt::DisplayRole)
    {
        // position is one-based; column is a FileListModel column; role defaults to the displayed
        // text.
        return list()->model()->index(position - 1, column).data(role).toString();
    }
    // Collects the state column's text of every row, top to bottom, with "" for a row that has no
    // state.
    QStringList states()
    {
        QStringList texts;
        for (int position = 1; position <= form.fileList().rowCount(); ++position)
            texts << cell(position, FileListModel::StateColumn);
        return texts;
    }
    // Right-clicks the row and picks the menu entry; false when it is not there or disabled.
    bool choose(int position, const QString& entry)
    {
        // The event's global position is mapped from the same viewport point, so the menu opens at
        // the clicked row.
        QContextMenuEvent event(QContextMenuEvent::Mouse, centreOf(position),
                                list()->viewport()->mapToGlobal(centreOf(position)));
        QApplication::sendEvent(list()->viewport(), &event);
        // The menu the list built for this click must be visible; otherwise the right-click
        // offered nothing.
        QMenu* menu = list()->rowMenu();
        if (!menu || !menu->isVisible())
            return false;
        menu->hide();
        for (QAction* action : menu->actions()) {
            // Only an enabled entry counts, so a disabled one makes choose() return false even if
            // it is listed.
            if (action->text() == entry && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return false;
    }
};

// Builds a RowState from its kind. Output, reason and percent default to empty and 0, which the
// tests use for states that carry none.
RowState state(RowState::Kind kind, const QString& output = {}, const QString& reason = {}, int percent = 0)
{
    RowState s;
    s.kind = kind;
    s.output = output;
    s.reason = reason;
    s.percent = percent;
    return s;
}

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
    void cellsOfARow_data();
    void cellsOfARow();
    void statesStayWithTheirRows();
    void progressTellsOfOneCell();
    void stateIsAlwaysInView();
    void rowMenu_data();
    void rowMenu();
    void rowMenuRemovesTheSelectedRows();
    void keptAcrossRestarts();
    void keptAsItChanges();
    void runNewsFollowsTheFile();
};

void TestFileList::listControlAsSetUp()
{
    Window w;
    // startUp() applies the list's setup, so the header, font and tool tip are checked after it.
    w.form.startUp();
    QCOMPARE(w.list()->header()->count(), 3);
    QCOMPARE(w.list()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("AVI File(s)"));
    QCOMPARE(w.list()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Folder"));
    QCOMPARE(w.list()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("State"));
    QCOMPARE(w.list()->font().family(), QStringLiteral("Arial"));
    QVERIFY(w.list()->font().bold());
    QCOMPARE(w.list()->font().pointSize(), 9);
    QVERIFY(w.list()->toolTip().startsWith(QStringLiteral("Drag and drop files or folders here.")));
    // Rows cannot be dragged out of the list, but files can be dropped onto its viewport.
    QVERIFY(!w.list()->dragEnabled());
    QVERIFY(w.list()->viewport()->acceptDrops());
}

void TestFileList::appendAndContains()
{
    Window w;
    FileListModel& list = w.form.fileList();
    QVERIFY(!list.contains("/v/a.avi"));
    list.addRow("/v/a.avi");
    // Adding the same path twice gives two rows: duplicates are kept.
    list.addRow("/v/a.avi");
    QCOMPARE(list.rowCount(), 2); // seen at once by the procedures...
    QCOMPARE(w.list()->model()->rowCount(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(w.list()->model()->rowCount(), 2); // ...and by the view once the event loop ran
    // contains() matches the whole path exactly. Case matters, and a prefix such as "/v/a.av" is
    // not a match.
    QVERIFY(list.contains("/v/a.avi"));
    QVERIFY(!list.contains("/v/A.avi"));
    QVERIFY(!list.contains("/v/a.av"));
}

// selected is a one-based position, with 0 meaning no row is clicked. Delete removes the selected
// row with any modifiers, Backspace never does, and busy sets the hourglass, during which nothing
// is removed.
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
    // The hourglass marks a run in progress, which the list refuses to change.
    if (busy)
        w.form.setMousePointer(Hourglass);
    QTest::keyClick(w.list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.rows(), expected);
    // A refused or empty removal shows no dialog either.
    QCOMPARE(w.dialogs.shown.size(), 0);

    // Only the busy row selects position 2, so "/b.avi" is the row that goes.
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
    // The double-click lands below the last row, yet the selected first row is removed.
    w.mouse(QEvent::MouseButtonDblClick, below, Qt::LeftButton);
    QCOMPARE(w.rows(), (QStringList{"/b.avi", "/c.avi"}));

    w.select(2);
    w.mouse(QEvent::MouseButtonDblClick, w.centreOf(2), Qt::LeftButton);
    QCOMPARE(w.rows(), QStringList{"/b.avi"});
}

void TestFileList::clearList()
{
    Window w({"/a.avi", "/b.avi"});
    // While busy, Clear List leaves both rows.
    w.form.setMousePointer(Hourglass);
    w.form.clearListButton->click();
    QCOMPARE(w.rows().size(), 2);
    w.form.setMousePointer(DefaultPointer);
    w.form.clearListButton->click();
    QCOMPARE(w.rows(), QStringList());
    // After clearing, the view's model is already empty, with no need to run the event loop.
    QCOMPARE(w.list()->model()->rowCount(), 0);
    w.form.clearListButton->click(); // an empty list is fine too
    QCOMPARE(w.dialogs.shown.size(), 0);
}

// Each move over another row swaps the dragged row with that row. "jump swaps the two": pressing A
// and moving over C swaps only those two, giving C B A. "up again": C over B gives A C B, then
// over A gives C A B. Rows with the same text are not swapped, and selected is where the dragged
// row ends.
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
    // The release happens over the last row moved over, so the drag ends where it stopped.
    w.release(movesOver.last());
    QCOMPARE(w.rows(), expected);
    QCOMPARE(w.list()->selectedPosition(), selected);
}

void TestFileList::reorderCarriesTheRowClickedLast()
{
    // With no row clicked yet, a press in the empty space below the rows carries nothing.
    Window w({"A", "B", "C"});
    // No row clicked since the window opened: a pressed move changes nothing.
    w.mouse(QEvent::MouseButtonPress, QPoint(5, w.list()->viewport()->height() - 2), Qt::LeftButton);
    w.moveOver(1);
    w.moveOver(2);
    QCOMPARE(w.rows(), (QStringList{"A", "B", "C"}));
    w.release(2);

    // A click on B picks it up; the release keeps it, and a later press on empty space carries it.
    w.select(2);
    // The position picked up by the click is remembered after the release.
    QCOMPARE(w.list()->reorder().draggedPosition(), 2);
    // The move event still reports the left button held. Nothing moves because the list goes by
    // the release it saw, not by the buttons on the event.
    w.moveOver(3, 330); // no button down: nothing moves
    QCOMPARE(w.rows(), (QStringList{"A", "B", "C"}));
    // A press in empty space carries the remembered row B, so moving over row 3 swaps B and C.
    w.pressAt(QPoint(5, w.list()->viewport()->height() - 2));
    w.moveOver(3);
    QCOMPARE(w.rows(), (QStringList{"A", "C", "B"}));

    // A removed row counts as none.
    w.release(3);
    w.select(3);
    // Rows are A C B with B selected at 3. Deleting it leaves A C and clears the remembered
    // position.
    QTest::keyClick(w.list(), Qt::Key_Delete);
    QCOMPARE(w.list()->reorder().draggedPosition(), 0);
    w.press(1);
    // Pressing A picks it up again, so moving over C swaps them.
    w.moveOver(2);
    QCOMPARE(w.rows(), (QStringList{"C", "A"}));
}

void TestFileList::reorderPointers()
{
    Window w({"A", "B"});
    // listPointer starts at 0, becomes CustomPointer with a bitmap cursor while a row is pressed,
    // and becomes ArrowPointer on release.
    QCOMPARE(w.list()->listPointer(), 0);
    w.press(1);
    QCOMPARE(w.list()->listPointer(), int(CustomPointer));
    QCOMPARE(w.list()->viewport()->cursor().shape(), Qt::BitmapCursor); // our drag.ico
    w.release(1);
    QCOMPARE(w.list()->listPointer(), int(ArrowPointer));
    QCOMPARE(w.list()->viewport()->cursor().shape(), Qt::ArrowCursor);
}

// Scrolling goes by the pointer's global y, not its place in the list. Down scrolls at 365 or
// more, up at 304 or less, and 305 to 364 leaves the list where it was.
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
    // Sixty rows are more than the viewport shows, so there is room to scroll.
    for (int i = 1; i <= 60; ++i)
        rows << QStringLiteral("/clip%1.avi").arg(i);
    Window w(rows);
    QScrollBar* bar = w.list()->verticalScrollBar();
    if (!down)
        bar->setValue(20);
    // The pointer moves onto the edge row of the visible part, from its neighbour inside.
    const int firstVisible = w.list()->indexAt(QPoint(5, 1)).row() + 1;
    // The zero-based row at the bottom edge, used as a one-based position, is the row just above
    // it. firstVisible adds 1 to turn the top row into a position.
    const int lastVisible = w.list()->indexAt(QPoint(5, w.list()->viewport()->height() - 1)).row();
    const int from = down ? lastVisible - 1 : firstVisible + 1;
    const int to = down ? lastVisible : firstVisible;
    const int before = bar->value();
    w.press(from);
    w.moveOver(to, screenY);
    // The drag itself worked: the pressed row's file now sits at the target position.
    QCOMPARE(w.rows().at(to - 1), rows.at(from - 1));
    // qBound turns the amount scrolled into its sign, so any scroll down counts as 1 however far
    // it went.
    QCOMPARE(qBound(-1, bar->value() - before, 1), scrollChange);
}

void TestFileList::movesKeepTheHourglass()
{
    Window w({"A", "B"});
    w.form.setMousePointer(CustomPointer);
    // A plain move with no press sets a custom pointer back to the default.
    w.mouse(QEvent::MouseMove, w.centreOf(1), Qt::NoButton);
    QCOMPARE(w.form.mousePointer(), int(DefaultPointer));
    w.form.setMousePointer(Hourglass);
    w.press(1);
    // Unlike removal, reordering goes ahead under the hourglass and leaves it in place.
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
    // The returned path is kept as it is; the double slash is not collapsed.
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
    w.form.addFilesButton->click();
    QCOMPARE(w.rows(), expected);
    // The file dialog is asked with this title and this filter.
    QCOMPARE(w.dialogs.shown.first().text, QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"));
    QCOMPARE(w.dialogs.shown.first().detail, QStringLiteral("AVI Files (*.avi)"));
    const QStringList message{"You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button."};
    // Too many files is a plain message, not an error, and it leaves the list unchanged.
    QCOMPARE(w.dialogs.messages(), tooMany ? message : QStringList());
    QCOMPARE(w.dialogs.errors(), QStringList());
}

void TestFileList::addByDialogTwiceGivesTwoRows()
{
    Window w({"/clips/a.avi"});
    w.dialogs.fileAnswers << QStringList{"/clips/a.avi"} << QStringList{"/clips/a.avi", "/clips/b.avi"};
    w.form.addFilesButton->click();
    w.form.addFilesButton->click();
    // Files already in the list are added again, so the two clicks add three rows after the
    // existing one.
    QCOMPARE(w.rows(), (QStringList{"/clips/a.avi", "/clips/a.avi", "/clips/a.avi", "/clips/b.avi"}));
}

// cells holds the name, folder and state texts. accessible is the name cell's text for a screen
// reader. toolTip is the same for every cell of the row: the full path, then any reason, then
// "MP4: " and the output.
void TestFileList::cellsOfARow_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<RowState>("state");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("cells"); // name, folder, state
    QTest::addColumn<QString>("accessible");
    QTest::addColumn<QString>("toolTip");

    using K = RowState::Kind;
    QTest::newRow("no state") << "/v/clip.avi" << RowState() << "en_US" << QStringList{"clip.avi", "/v", ""} << "clip.avi"
                              << "/v/clip.avi";
    // A file at the root shows "/" as its folder.
    QTest::newRow("at the root") << "/clip.avi" << RowState() << "en_US" << QStringList{"clip.avi", "/", ""} << "clip.avi"
                                 << "/clip.avi";
    QTest::newRow("converting") << "/v/clip.avi" << state(K::Converting, {}, {}, 45) << "en_US"
                                << QStringList{"clip.avi", "/v", "Converting 45 %"} << "clip.avi, Converting 45 %"
                                << "/v/clip.avi";
    // The percent is written in the digits of the default locale, here ar_EG for 45.
    QTest::newRow("converting, the user's digits")
        << "/v/clip.avi" << state(K::Converting, {}, {}, 45) << "ar_EG"
        << QStringList{"clip.avi", "/v", "Converting \u0664\u0665 %"} << "clip.avi, Converting \u0664\u0665 %"
        << "/v/clip.avi";
    QTest::newRow("converted") << "/v/clip.avi" << state(K::Converted, "/out/clip.mp4") << "en_US"
                               << QStringList{"clip.avi", "/v", "Converted"} << "clip.avi, Converted"
                               << "/v/clip.avi\nMP4: /out/clip.mp4";
    QTest::newRow("in part, with its reason")
        << "/v/clip.avi" << state(K::Partial, "/out/clip.mp4", "The source ends early.") << "en_US"
        << QStringList{"clip.avi", "/v", "Converted in part"} << "clip.avi, Converted in part"
        << "/v/clip.avi\nThe source ends early.\nMP4: /out/clip.mp4";
    // A newline inside the file name is kept in both the cell and the accessible text.
    QTest::newRow("missing") << "/gone/a\nb.avi" << state(K::Missing, {}, "The file was not found.") << "en_US"
                             << QStringList{"a\nb.avi", "/gone", "Missing"} << "a\nb.avi, Missing"
                             << "/gone/a\nb.avi\nThe file was not found.";
    const QList<std::pair<K, QString>> plain{{K::Waiting, "Waiting"},
                                             {K::Unreadable, "Could not be read"},
                                             {K::Failed, "Failed"},
                                             {K::Skipped, "Skipped"},
                                             {K::Stopped, "Stopped"}};
    // The kinds that carry no output or reason differ only in their text, which also names the
    // row.
    for (const auto& [kind, text] : plain)
        QTest::newRow(qPrintable(text)) << "/v/clip.avi" << state(kind) << "en_US" << QStringList{"clip.avi", "/v", text}
                                        << "clip.avi, " + text << "/v/clip.avi";
}

void TestFileList::cellsOfARow()
{
    QFETCH(QString, path);
    QFETCH(RowState, state);
    QFETCH(QString, locale);
    QFETCH(QStringList, cells);
    QFETCH(QString, accessible);
    QFETCH(QString, toolTip);

    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    // The scope guard restores the old default locale even when a failed QCOMPARE returns early
    // from the test.
    const auto restoreLocale = qScopeGuard([&] { QLocale::setDefault(before); });
    // The row under test is second, so the check also covers turning a position into the right
    // model row.
    Window w({"/first.avi", path});
    w.form.fileList().setRowState(2, state);
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(w.cell(2, column), cells.at(column));
        QCOMPARE(w.cell(2, column, Qt::ToolTipRole), toolTip);
    }
    QCOMPARE(w.cell(2, FileListModel::NameColumn, Qt::AccessibleTextRole), accessible);
    // What a screen reader hears on the row's first cell.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w.list());
    QVERIFY(table && table->tableInterface());
    // cellAt takes a zero-based row, so 1 is position 2.
    QAccessibleInterface* nameCell = table->tableInterface()->cellAt(1, FileListModel::NameColumn);
    QVERIFY(nameCell);
    QCOMPARE(nameCell->text(QAccessible::Name), accessible);
    QCOMPARE(w.form.fileList().rowState(2), state);
    // The display texts are shortened, but rowText still gives the full path that a conversion
    // reads.
    QCOMPARE(w.form.fileList().rowText(2), path); // what the conversion reads stays the full path
}

void TestFileList::statesStayWithTheirRows()
{
    using K = RowState::Kind;
    Window w({"/v/a.avi", "/v/b.avi", "/v/c.avi", "/v/d.avi"});
    FileListModel& list = w.form.fileList();
    list.setRowState(1, state(K::Converted, "/o/a.mp4"));
    list.setRowState(2, state(K::Failed));
    list.setRowState(4, state(K::Skipped));

    // Deleting b takes its Failed state with it; a keeps Converted and d keeps Skipped.
    w.select(2);
    QTest::keyClick(w.list(), Qt::Key_Delete);
    QCOMPARE(w.states(), (QStringList{"Converted", "", "Skipped"}));

    // The row that was c now sits at position 2 with no state.
    w.press(1); // dragged down over c: a and c change places, each with its state
    w.moveOver(2);
    w.release(2);
    QCOMPARE(w.rows(), (QStringList{"/v/c.avi", "/v/a.avi", "/v/d.avi"}));
    QCOMPARE(w.states(), (QStringList{"", "Converted", "Skipped"}));

    list.addRow("/v/e.avi");
    QCoreApplication::processEvents();
    QCOMPARE(w.states(), (QStringList{"", "Converted", "Skipped", ""}));

    // setEveryState with an empty RowState clears every row.
    list.setEveryState(RowState());
    QCOMPARE(w.states(), QStringList(4, QString()));
    list.setRowState(1, state(K::Stopped));
    list.setRowText(2, "/v/x.avi"); // another file in the row: the old file's state goes with it
    list.setRowState(2, state(K::Stopped));
    // Row 2 was given a Stopped state for "/v/x.avi", and that state is dropped when the row gets
    // "/v/y.avi".
    list.setRowText(2, "/v/y.avi");
    QCOMPARE(w.states(), (QStringList{"Stopped", "", "", ""}));
    w.form.clearListButton->click(); // "Clear List": rows and states go
    // Clearing also drops states, so re-adding "/v/c.avi" does not bring back an old state.
    list.addRow("/v/c.avi");
    QCOMPARE(list.rowState(1), RowState());
}

void TestFileList::progressTellsOfOneCell()
{
    Window w({"/v/a.avi", "/v/b.avi"});
    FileListModel& list = w.form.fileList();
    QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
    // Lists the single cells told by dataChanged and empties the spy for the next check. A change
    // that spans more than one cell shows up as the one pair (-1, -1).
    const auto cellsTold = [&] {
        QList<QPair<int, int>> cells;
        for (const QList<QVariant>& change : std::as_const(changes)) {
            const QModelIndex from = change.at(0).toModelIndex();
            const QModelIndex to = change.at(1).toModelIndex();
            if (from != to)
                return QList<QPair<int, int>>{{-1, -1}}; // more than one cell
            cells << qMakePair(from.row(), from.column());
        }
        changes.clear();
        return cells;
    };
    list.setRowState(2, state(RowState::Kind::Converting, {}, {}, 10));
    // The kind changed: the name cell's accessible text names the state, so it is told too.
    QCOMPARE(cellsTold(), (QList<QPair<int, int>>{{1, FileListModel::StateColumn}, {1, FileListModel::NameColumn}}));
    // Only the percent changed, so only the state cell is told.
    list.setRowState(2, state(RowState::Kind::Converting, {}, {}, 11));
    QCOMPARE(cellsTold(), (QList<QPair<int, int>>{{1, FileListModel::StateColumn}}));
    // Setting the same state again tells nothing.
    list.setRowState(2, state(RowState::Kind::Converting, {}, {}, 11));
    QCOMPARE(cellsTold(), (QList<QPair<int, int>>{}));

    // A run's start puts every row in Waiting with one announcement, however long the list.
    list.setEveryState(state(RowState::Kind::Waiting));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(list.rowState(1).kind, RowState::Kind::Waiting);
    QCOMPARE(list.rowState(2).kind, RowState::Kind::Waiting);
}

void TestFileList::stateIsAlwaysInView()
{
    // Wider than the whole list; far down the list, so it is measured only once it comes into
    // sight. Its MP4's name is as long, and stays in the tool tip.
    const QString name =
        QStringLiteral("a rather long name of a holiday film from the summer of the year, with the whole family, "
                       "the dog, and the neighbours.avi");
    const QString folder = QStringLiteral("/home/someone/Videos/") + QString(20, u'x') + QStringLiteral("/and/deeper/still/");
    QStringList rows;
    for (int i = 1; i < 60; ++i)
        rows << folder + QStringLiteral("clip%1.avi").arg(i);
    Window w(rows << folder + name);
    w.form.startUp();
    w.form.fileList().setRowState(60, state(RowState::Kind::Converted, "/o/" + name + ".mp4"));
    w.list()->scrollToBottom();
    QCoreApplication::processEvents();
    const QHeaderView* header = w.list()->header();
    const QFontMetrics metrics(w.list()->font());
    const int room = w.list()->viewport()->width();
    // The name's width is checked first, so the shortening checks below really test shortening.
    QVERIFY(metrics.horizontalAdvance(name) > w.list()->width());
    QCOMPARE(w.cell(60, FileListModel::StateColumn), QStringLiteral("Converted"));
    QVERIFY(w.cell(60, FileListModel::StateColumn, Qt::ToolTipRole).endsWith(name + ".mp4"));
    // The state is whole and in view; name and folder share the rest and are shortened.
    QVERIFY(header->sectionSize(FileListModel::StateColumn) > metrics.horizontalAdvance(QStringLiteral("Converted")));
    // The state column ends exactly at the viewport's right edge.
    QCOMPARE(header->sectionViewportPosition(FileListModel::StateColumn) + header->sectionSize(FileListModel::StateColumn), room);
    QVERIFY(header->sectionSize(FileListModel::NameColumn) < metrics.horizontalAdvance(name));
    QVERIFY(header->sectionSize(FileListModel::FolderColumn) < metrics.horizontalAdvance(folder));
    // The folder is shortened, yet it stays at least as wide as the text "/home...still" measures.
    QVERIFY(header->sectionSize(FileListModel::FolderColumn) >= metrics.horizontalAdvance(QStringLiteral("/home...still")));

    // A wider list gives the name more room, and the state stays at its right edge.
    const int nameBefore = header->sectionSize(FileListModel::NameColumn);
    // The window is widened by 300 pixels. QTRY_VERIFY waits for the layout to catch up.
    w.form.resize(w.form.size() + QSize(300, 0));
    QTRY_VERIFY(header->sectionSize(FileListModel::NameColumn) > nameBefore);
    QCOMPARE(header->sectionViewportPosition(FileListModel::StateColumn) + header->sectionSize(FileListModel::StateColumn),
             w.list()->viewport()->width());

    // Without the long row the name column fits the short names again.
    w.select(60);
    // Deleting the long row lets the name column shrink, but never below what the short names
    // need.
    QTest::keyClick(w.list(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    QVERIFY(header->sectionSize(FileListModel::NameColumn) < metrics.horizontalAdvance(name));
    QVERIFY(header->sectionSize(FileListModel::NameColumn) >= metrics.horizontalAdvance(QStringLiteral("clip59.avi")));
}

void TestFileList::rowMenu_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("opened");

    // With no MP4, "Open Containing Folder" opens the source's folder. Once the row has an output,
    // it opens the MP4's folder instead.
    QTest::newRow("folder of the source") << QByteArray() << "Open Containing Folder" << true << "file:///clips/";
    QTest::newRow("folder of the MP4") << QByteArray("/out/b.mp4") << "Open Containing Folder" << true << "file:///out/";
    QTest::newRow("play the MP4") << QByteArray("/out/b.mp4") << "Play" << true << "file:///out/b.mp4";
    QTest::newRow("nothing to play") << QByteArray() << "Play" << false << "";
    // The byte 0xE9 is not valid UTF-8. NativeNames::decode reads it as a file name is read, and
    // the URL carries that byte as %E9.
    QTest::newRow("MP4 name not UTF-8") << QByteArray("/out/caf\xe9.mp4") << "Play" << true << "file:///out/caf%E9.mp4";
}

void TestFileList::rowMenu()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, entry);
    QFETCH(bool, offered);
    QFETCH(QString, opened);

    Window w({"/clips/a.avi", "/clips/b.avi"});
    // An empty output means the row is given no state.
    const QString mp4 = NativeNames::decode(output);
    if (!mp4.isEmpty())
        w.form.fileList().setRowState(2, state(RowState::Kind::Converted, mp4));
    QCOMPARE(w.choose(2, entry), offered);
    // Opening a folder or file goes through the scripted dialogs as a URL, so nothing is really
    // launched.
    QCOMPARE(w.dialogs.texts(ScriptedDialogs::Shown::Url), opened.isEmpty() ? QStringList() : QStringList{opened});
    QCOMPARE(w.rows().size(), 2);
    // The right-click selects the row it was made on, and neither entry removes rows.
    QCOMPARE(w.list()->selectedPosition(), 2); // the row right-clicked
}

void TestFileList::rowMenuRemovesTheSelectedRows()
{
    Window w({"/a.avi", "/b.avi", "/c.avi", "/d.avi"});
    w.select(1);
    w.addToSelection(3);
    // Rows 1 and 3 are selected and the menu opens on 3, so a and c both go.
    QVERIFY(w.choose(3, QStringLiteral("Remove"))); // on a selected row: the whole selection goes
    QCOMPARE(w.rows(), (QStringList{"/b.avi", "/d.avi"}));

    // The menu opens on row 2, "/d.avi", which is not selected, so only that row goes.
    QVERIFY(w.choose(2, QStringLiteral("Remove"))); // on another row: that row is the selection
    QCOMPARE(w.rows(), QStringList{"/b.avi"});

    w.form.setMousePointer(Hourglass); // a run reads the list: nothing goes
    // While busy, Remove is still offered and enabled, so choose() returns true, but no row is
    // removed.
    QVERIFY(w.choose(1, QStringLiteral("Remove")));
    QCOMPARE(w.rows(), QStringList{"/b.avi"});
}

void TestFileList::keptAcrossRestarts()
{
    TempTree clips;
    clips.make({"a.avi", "b.avi", "c.avi"});
    const QStringList kept{clips.path("c.avi"), clips.path("a.avi"), clips.path("b.avi")};
    TempSettings settings;
    ScriptedDialogs dialogs;
    {
        MainWindow first;
        // The first window is given an end action that does nothing before it is closed.
        first.setEndProgram([] {});
        first.startUp();
        first.show();
        for (const QString& path : kept)
            first.fileList().addRow(path);
        first.fileList().setRowState(1, state(RowState::Kind::Converted, "/o/c.mp4"));
        // Closing the window and leaving the block ends the first session before the file is
        // deleted.
        first.close();
    }
    // a.avi is the second kept row, so the restarted list marks position 2 Missing.
    QFile::remove(clips.path("a.avi"));

    MainWindow second;
    second.startUp();
    QCOMPARE(second.fileList().paths(), kept);
    // Row 1 had Converted, but states are not kept across a restart.
    QCOMPARE(second.fileList().rowState(1), RowState()); // the last run's states are not kept
    QCOMPARE(second.fileList().rowState(2).kind, RowState::Kind::Missing);
    QCOMPARE(second.fileList().rowState(3), RowState());
    QCOMPARE(dialogs.errors(), QStringList());
}

void TestFileList::keptAsItChanges()
{
    // A window ended by a signal or a lost display never closes: what it listed is on disk anyway.
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    const QStringList rows{"/v/a.avi", "/v/b.avi", "/v/a.avi"};
    for (const QString& row : rows)
        form.fileList().addRow(row);
    // QTRY_COMPARE retries until the file on disk matches, so the write may happen after the rows
    // are added.
    QTRY_COMPARE(KeptList::read(KeptList::filePath()), rows);
    // A swap counts as a change too, and the file follows it.
    form.fileList().swapRows(1, 2);
    QTRY_COMPARE(KeptList::read(KeptList::filePath()), (QStringList{"/v/b.avi", "/v/a.avi", "/v/a.avi"}));
    QCOMPARE(dialogs.shown.size(), 0);
}

void TestFileList::runNewsFollowsTheFile()
{
    FileListModel list;
    for (const char* row : {"/a.avi", "/b.avi", "/a.avi", "/c.avi"})
        list.addRow(QString::fromLatin1(row));
    // RunRows takes a snapshot of the list when the run starts.
    const RunRows run(list);
    // Each file once, in the order of its first row.
    QCOMPARE(run.rowCount(), 3);
    QCOMPARE((QStringList{run.rowText(1), run.rowText(2), run.rowText(3)}), (QStringList{"/a.avi", "/b.avi", "/c.avi"}));

    // During the run the user drags rows, adds one and puts another file in a row.
    list.swapRows(1, 4);
    list.swapRows(2, 3);
    list.addRow(QStringLiteral("/b.avi"));
    list.setRowText(1, QStringLiteral("/x.avi"));
    QCOMPARE(list.paths(), (QStringList{"/x.avi", "/a.avi", "/b.avi", "/a.avi", "/b.avi"}));

    // Run row 1 is /a.avi, so both rows that held it from the start, positions 2 and 4, get
    // Converted. Run row 2 is /b.avi, so only position 3 gets Failed, not the /b.avi row added
    // later. Run row 3 was /c.avi, whose row now holds /x.avi, so no row changes.
    run.showState(list, 1, state(RowState::Kind::Converted, "/o/a.mp4"));
    run.showState(list, 2, state(RowState::Kind::Failed, {}, "why"));
    run.showState(list, 3, state(RowState::Kind::Converted, "/o/c.mp4"));
    QList<RowState::Kind> kinds;
    for (int position = 1; position <= list.rowCount(); ++position)
        kinds << list.rowState(position).kind;
    using K = RowState::Kind;
    QCOMPARE(kinds, (QList<K>{K::None, K::Converted, K::Failed, K::Converted, K::None}));
    QCOMPARE(list.rowState(4).output, QStringLiteral("/o/a.mp4"));

    // Removed rows hear nothing, and the rows after them still do.
    list.removeRowAt(2);
    // After position 2 is removed, the /b.avi row moves up to 2 and still hears run row 2. The
    // /a.avi row now at 3 keeps Converted.
    run.showState(list, 2, state(RowState::Kind::Stopped));
    QCOMPARE(list.rowState(2).kind, K::Stopped);
    QCOMPARE(list.rowState(3).kind, K::Converted);
}

// QTEST_MAIN creates the QApplication these widget tests need.
QTEST_MAIN(TestFileList)
#include "test_filelist.moc"
