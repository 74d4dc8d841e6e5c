/*
 * Drag reordering: a click picks the selected row, each move with the button held swaps it with
 * the row under the pointer, and the pointer's screen height picks the scroll direction.
 */
#include "filelist/RowReorder.h"

#include "common/BusyPointer.h"
#include "filelist/FileListModel.h"

namespace {

// Fixed screen rows, wherever the window stands: above the first the list scrolls up, from the
// second on it scrolls down.
constexpr int kScrollUpBelow = 305;
constexpr int kScrollDownFrom = 365;

} // namespace

void RowReorder::rowClicked()
{
    m_view.setListPointer(CustomPointer);
    const int selected = m_view.selectedPosition();
    // Positions are 1-based and model rows 0-based; with no selection the index stays invalid, so
    // draggedPosition() gives 0.
    m_dragged = selected > 0 ? QPersistentModelIndex(m_rows.index(selected - 1, 0)) : QPersistentModelIndex();
}

void RowReorder::mouseMoved(const QPoint& listPoint, int screenY)
{
    if (!m_buttonDown)
        return;
    FileListModel& rows = m_rows;
    const int hover = m_view.positionAt(listPoint);
    const int dragged = draggedPosition();
    if (hover == 0 || dragged == 0 || rows.rowText(hover) == rows.rowText(dragged))
        return;
    rows.swapRows(dragged, hover);
    m_view.selectPosition(hover);
    // Re-pointed at the hover row so the next move swaps from where the picked row now sits.
    m_dragged = QPersistentModelIndex(rows.index(hover - 1, 0));
    scrollAlong(hover, screenY);
}

void RowReorder::scrollAlong(int position, int screenY)
{
    // Example: position 5 at screenY 300 scrolls to position 4; between 305 and 364 nothing
    // scrolls.
    if (screenY < kScrollUpBelow) {
        if (position >= 2)
            m_view.scrollToPosition(position - 1);
    } else if (screenY >= kScrollDownFrom) {
        if (m_rows.rowCount() >= position + 1)
            m_view.scrollToPosition(position + 1);
    }
}

void RowReorder::buttonReleased()
{
    m_buttonDown = false;
    m_view.setListPointer(ArrowPointer);
}
