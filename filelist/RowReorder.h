#pragma once

#include <QPersistentModelIndex>
#include <QPoint>

class FileListModel;

// What the row reordering needs from the list control it works in. Rows are addressed by 1-based
// position, 0 meaning none.
class ReorderView {
public:
    virtual ~ReorderView() = default;
    // The list's own pointer kind (see PointerKind).
    virtual void setListPointer(int kind) = 0;
    virtual int selectedPosition() const = 0;
    virtual void selectPosition(int position) = 0;
    // The row under a point in the list's coordinates.
    virtual int positionAt(const QPoint& listPoint) const = 0;
    virtual void scrollToPosition(int position) = 0;
};

// Moving a row by dragging it with the mouse. A click on a row picks it up; while a button is
// held, each move over another row swaps the two rows (with their states) and carries on with the row under
// the pointer. The picked row follows removals and insertions elsewhere and counts as none once
// it has been removed itself; releasing the button does not drop it.
class RowReorder {
public:
    RowReorder(FileListModel& rows, ReorderView& view) : m_rows(rows), m_view(view) {}

    void rowClicked();
    void buttonPressed() { m_buttonDown = true; }
    void mouseMoved(const QPoint& listPoint, int screenY);
    void buttonReleased();

    // 1-based position of the picked row, 0 when there is none.
    int draggedPosition() const { return m_dragged.isValid() ? m_dragged.row() + 1 : 0; }

private:
    void scrollAlong(int position, int screenY);

    FileListModel& m_rows;
    ReorderView& m_view;
    bool m_buttonDown = false;
    QPersistentModelIndex m_dragged;
};
