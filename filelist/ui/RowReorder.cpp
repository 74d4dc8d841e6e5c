/*
 * Lets the user drag a row to a new place in the file list. A click stores the selected 1-based
 * position as a persistent model index. While the button is held, each move over a different row
 * swaps the two rows' texts, selects the hovered row and makes it the dragged one, then scrolls
 * near fixed screen rows.
 */
#include "filelist/ui/RowReorder.h"

#include "app/BusyPointer.h"
#include "filelist/FileListModel.h"
#include "filelist/ui/FileListView.h"

namespace {

// Fixed screen rows, wherever the window stands: above the first the list scrolls up, from the
// second on it scrolls down.
constexpr int kScrollUpBelow = 305;
constexpr int kScrollDownFrom = 365;

} // namespace

void RowReorder::rowClicked()
{
    m_list.setListPointer(CustomPointer);
    const int selected = m_list.selectedPosition();
    // Positions are 1-based and model rows 0-based, so position 3 is stored as row 2; position 0
    // stores no row.
    m_dragged = selected > 0 ? QPersistentModelIndex(m_list.model()->index(selected - 1, 0)) : QPersistentModelIndex();
}

void RowReorder::mouseMoved(const QPoint& listPoint, int screenY)
{
    if (!m_buttonDown)
        return;
    FileListModel& rows = *m_list.fileModel();
    const int hover = m_list.positionAt(listPoint);
    const int dragged = draggedPosition();
    if (hover == 0 || dragged == 0 || rows.rowText(hover) == rows.rowText(dragged))
        return;
    const QString kept = rows.rowText(dragged);
    rows.setRowText(dragged, rows.rowText(hover));
    rows.setRowText(hover, kept);
    m_list.selectPosition(hover);
    // The dragged text now sits at the hovered position, so the drag follows it there.
    m_dragged = QPersistentModelIndex(rows.index(hover - 1, 0));
    scrollAlong(hover, screenY);
}

void RowReorder::scrollAlong(int position, int screenY)
{
    if (screenY < kScrollUpBelow) {
        if (position >= 2)
            m_list.scrollToPosition(position - 1);
    } else if (screenY >= kScrollDownFrom) {
        // With 10 rows, position 9 scrolls to 10, but position 10 does not scroll, since no
        // eleventh row exists.
        if (m_list.fileModel()->rowCount() >= position + 1)
            m_list.scrollToPosition(position + 1);
    }
}

void RowReorder::buttonReleased()
{
    m_buttonDown = false;
    m_list.setListPointer(ArrowPointer);
}
