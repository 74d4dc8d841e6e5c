#pragma once

#include "filelist/RowReorder.h"

#include <QTimer>
#include <QTreeView>
#include <array>
#include <memory>

class FileListModel;
class QDragMoveEvent;
class QDropEvent;
class QMenu;

// The file list control: a report view with the columns "AVI File(s)" (the name), the folder and
// the state. The state is always in view; the name and the folder share the rest of the width and
// are shortened in the middle when it is short. It hands the user's
// mouse, key, drop and menu events to the main window's procedures as signals, and offers the row
// operations those procedures need. Rows are addressed by 1-based position, 0 meaning none.
class FileListView final : public QTreeView, public ReorderView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);
    ~FileListView() override;

    // Shows a FileListModel; the row reordering works on it from then on.
    void setModel(QAbstractItemModel* model) override;
    FileListModel* fileModel() const;
    // The list's own pointer kind: 0 until a row is clicked, then 99 (the drag image) or 1.
    int listPointer() const { return m_listPointer; }

    // ReorderView
    void setListPointer(int kind) override;
    // The current row when it is selected, else the first selected row.
    int selectedPosition() const override;
    void selectPosition(int position) override;
    int positionAt(const QPoint& listPoint) const override;
    void scrollToPosition(int position) override;

    // The height that shows the header and this many rows, at the list's font.
    int heightForRows(int rows) const;

    // Every selected row, from the first.
    QList<int> selectedPositions() const;
    // The right-click menu of the rows, or null before it was first shown.
    QMenu* rowMenu() const { return m_rowMenu; }

    // The state of reordering rows by dragging them, kept as long as the list shows its model.
    RowReorder& reorder() { return *m_reorder; }

Q_SIGNALS:
    void listDoubleClicked();
    void keyPressed(int key, Qt::KeyboardModifiers shift);
    void rowClicked(int position);
    void mousePressed(Qt::MouseButton button);
    void mouseMoved(const QPoint& listPoint, const QPoint& screenPoint);
    void mouseReleased(Qt::MouseButton button);
    void dragMovedOver(QDragMoveEvent* event);
    void dropReceived(QDropEvent* event);
    // The row menu's choices, for the row it was opened on.
    void openFolderChosen(int position);
    void playChosen(int position);
    void removeChosen();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;

private:
    // Measures what each column wants for the rows in sight, then shares the width; without
    // mayShrink the wanted widths only grow, so scrolling does not make the columns jump.
    void fitColumns(bool mayShrink);
    // Sets the columns to the list's width: the state whole, the name as wide as it wants or the
    // user dragged it, the folder the rest, each down to what leaves the others room.
    void shareWidth();
    // fitColumns once the events already queued are handled: a run changes rows many times a
    // second, and measuring the rows in sight after each change held the window noticeably.
    void fitSoon(bool mayShrink);
    // Whether any of the rows first..last (0-based) is in sight.
    bool anyInSight(int first, int last) const;

    std::unique_ptr<RowReorder> m_reorder;
    int m_listPointer = 0;
    QMenu* m_rowMenu = nullptr;
    QTimer m_fitTimer;
    bool m_fitMayShrink = false;
    // What each column's text needs, by column.
    std::array<int, 3> m_wanted{};
    // The name column's width as the user dragged it; 0 until then.
    int m_chosenNameWidth = 0;
    // True while shareWidth() sets the columns, so that only the user's own drags are kept.
    bool m_sharing = false;
    bool m_headerPressed = false;
};
