#pragma once

#include <QTreeView>

class FileListModel;
class QDragMoveEvent;
class QDropEvent;
class RowReorder;

// The file list control: a report view with the single column "AVI File(s)". It hands the user's
// mouse, key and drop events to the main window's procedures as signals, and offers the row
// operations those procedures need. Rows are addressed by 1-based position, 0 meaning none.
class FileListView final : public QTreeView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);
    ~FileListView() override;

    FileListModel* fileModel() const;
    // The list's own pointer kind: 0 until a row is clicked, then 99 (the drag image) or 1.
    int listPointer() const { return m_listPointer; }
    void setListPointer(int kind);

    int selectedPosition() const;
    void selectPosition(int position);
    int positionAt(const QPoint& listPoint) const;
    void scrollToPosition(int position);

    // The state of reordering rows by dragging them, kept as long as the list lives.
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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    RowReorder* m_reorder;
    int m_listPointer = 0;
};
