#pragma once

#include <QPersistentModelIndex>
#include <QPoint>

class FileListView;

// Moving a row by dragging it with the mouse. A click on a row picks it up; while a button is
// held, each move over another row swaps the two rows' texts and carries on with the row under
// the pointer. The picked row follows removals and insertions elsewhere and counts as none once
// it has been removed itself; releasing the button does not drop it.
class RowReorder {
public:
    explicit RowReorder(FileListView& list) : m_list(list) {}

    void rowClicked();
    void buttonPressed() { m_buttonDown = true; }
    void mouseMoved(const QPoint& listPoint, int screenY);
    void buttonReleased();

    // 1-based position of the picked row, 0 when there is none.
    int draggedPosition() const { return m_dragged.isValid() ? m_dragged.row() + 1 : 0; }

private:
    void scrollAlong(int position, int screenY);

    FileListView& m_list;
    bool m_buttonDown = false;
    QPersistentModelIndex m_dragged;
};
