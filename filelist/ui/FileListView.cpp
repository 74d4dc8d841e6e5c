#include "filelist/ui/FileListView.h"

#include "common/AppInfo.h"
#include "common/BusyPointer.h"
#include "filelist/FileListModel.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <utility>

FileListView::FileListView(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);                             // keeps appending and painting long lists cheap
    setSelectionMode(QAbstractItemView::ExtendedSelection); // Ctrl and Shift pick rows to remove together
    setTextElideMode(Qt::ElideMiddle);                      // a long folder keeps its start and its end
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows never leave by dragging, and Qt's own scrolling at the edges would fight the
    // reordering's scrolling; drops arrive as file lists only.
    setDragEnabled(false);
    setAutoScroll(false);
    setDropIndicatorShown(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setMouseTracking(true); // every move over the list counts, pressed button or not
    m_fitTimer.setSingleShot(true);
    m_fitTimer.setInterval(0);
    connect(&m_fitTimer, &QTimer::timeout, this, [this] { fitColumns(std::exchange(m_fitMayShrink, false)); });
    // The columns always fill the width exactly, so there is nothing to scroll to sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only a drag of the name column's edge is the user's choice; the start-up's width is not.
    header()->viewport()->installEventFilter(this);
    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
        if (m_sharing || !m_headerPressed || section != FileListModel::NameColumn)
            return;
        m_chosenNameWidth = newSize;
        shareWidth();
    });
}

FileListView::~FileListView() = default;

void FileListView::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    FileListModel* rows = fileModel();
    m_reorder = rows ? std::make_unique<RowReorder>(*rows, *this) : nullptr;
    if (!rows)
        return;
    // The state is what a run is followed by, so it always stays in view and whole; the name and
    // the folder share the rest, shortened in the middle when it is short. Qt's own fitting to
    // contents measures a thousand rows at every change of a long list, so the list measures the
    // rows in sight, as they come into sight.
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setSectionResizeMode(FileListModel::FolderColumn, QHeaderView::Fixed);
    header()->setSectionResizeMode(FileListModel::StateColumn, QHeaderView::Fixed);
    header()->setResizeContentsPrecision(0);
    const auto fitAnew = [this] { fitSoon(true); };
    const auto widen = [this] { fitSoon(false); };
    connect(rows, &QAbstractItemModel::rowsInserted, this, widen);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, fitAnew);
    connect(rows, &QAbstractItemModel::modelReset, this, fitAnew);
    // A row out of sight is measured when it comes into sight.
    connect(rows, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
        if (anyInSight(first.row(), last.row()))
            fitSoon(false);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, widen);
}

void FileListView::fitSoon(bool mayShrink)
{
    m_fitMayShrink = m_fitMayShrink || mayShrink;
    m_fitTimer.start();
}

bool FileListView::anyInSight(int first, int last) const
{
    const int top = indexAt(QPoint(0, 0)).row();
    if (top < 0)
        return true; // nothing laid out yet: the fit after it measures whatever is there
    const int bottomRow = indexAt(QPoint(0, viewport()->height() - 1)).row();
    const int bottom = bottomRow < 0 ? model()->rowCount() - 1 : bottomRow;
    return first <= bottom && last >= top;
}

void FileListView::fitColumns(bool mayShrink)
{
    static_assert(std::tuple_size_v<decltype(m_wanted)> == FileListModel::ColumnCount);
    for (int column = 0; column < FileListModel::ColumnCount; ++column) {
        const int wanted = std::max(header()->sectionSizeHint(column), sizeHintForColumn(column));
        int& known = m_wanted[size_t(column)];
        if (mayShrink ? wanted != known : wanted > known)
            known = wanted;
    }
    shareWidth();
}

void FileListView::shareWidth()
{
    if (!fileModel() || header()->count() != FileListModel::ColumnCount)
        return;
    const int room = viewport()->width();
    const int state = std::min(m_wanted[FileListModel::StateColumn], room);
    const int rest = room - state;
    const int folderWanted = m_wanted[FileListModel::FolderColumn];
    int name = m_chosenNameWidth > 0 ? m_chosenNameWidth : m_wanted[FileListModel::NameColumn];
    if (m_chosenNameWidth > 0) {
        // A width the user dragged the name to stands, as far as the folder can still be seen.
        name = std::min(name, rest - header()->minimumSectionSize());
    } else if (name + folderWanted > rest) {
        // Too little room for both: the folder keeps up to a third, and both are shortened in the
        // middle.
        name = std::min(name, rest - std::min(folderWanted, rest / 3));
    }
    name = std::max(name, 0);
    m_sharing = true;
    header()->resizeSection(FileListModel::NameColumn, name);
    header()->resizeSection(FileListModel::FolderColumn, std::max(rest - name, 0));
    header()->resizeSection(FileListModel::StateColumn, state);
    m_sharing = false;
}

bool FileListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerPressed = false;
    }
    return QTreeView::eventFilter(watched, event);
}

bool FileListView::viewportEvent(QEvent* event)
{
    const bool handled = QTreeView::viewportEvent(event);
    // The viewport narrows when the vertical scroll bar comes, not only when the list does.
    if (event->type() == QEvent::Resize)
        shareWidth();
    return handled;
}

void FileListView::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    fitColumns(true);
}

void FileListView::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitColumns(true);
}

int FileListView::heightForRows(int rows) const
{
    // A row as the item delegate draws one line of text: the text and its focus frame's margins.
    const int row = fontMetrics().height() + 2 * (style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this) + 1);
    return header()->sizeHint().height() + rows * row + 2 * frameWidth();
}

FileListModel* FileListView::fileModel() const { return qobject_cast<FileListModel*>(model()); }

void FileListView::setListPointer(int kind)
{
    m_listPointer = kind;
    if (kind == CustomPointer) {
        // The drag image lies in the installation folder; without it a stock move pointer serves.
        const QPixmap image(AppInfo::installFolder() + QStringLiteral("/drag.ico"));
        viewport()->setCursor(image.isNull() ? QCursor(Qt::DragMoveCursor) : QCursor(image));
    } else if (kind == ArrowPointer) {
        viewport()->setCursor(Qt::ArrowCursor);
    } else {
        viewport()->unsetCursor();
    }
}

int FileListView::selectedPosition() const
{
    if (!selectionModel())
        return 0;
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row()))
        return current.row() + 1;
    const QList<int> selected = selectedPositions();
    return selected.isEmpty() ? 0 : selected.first();
}

QList<int> FileListView::selectedPositions() const
{
    QList<int> positions;
    if (selectionModel()) {
        for (const QModelIndex& row : selectionModel()->selectedRows())
            positions << row.row() + 1;
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

void FileListView::selectPosition(int position)
{
    const QModelIndex row = model()->index(position - 1, 0);
    selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int FileListView::positionAt(const QPoint& listPoint) const
{
    const QModelIndex row = indexAt(listPoint);
    return row.isValid() ? row.row() + 1 : 0;
}

void FileListView::scrollToPosition(int position) { scrollTo(model()->index(position - 1, 0), EnsureVisible); }

void FileListView::mousePressEvent(QMouseEvent* event)
{
    if (FileListModel* rows = fileModel())
        rows->announcePendingRows();
    QTreeView::mousePressEvent(event); // the pressed row becomes the selected row first
    // The right button opens the row menu, whose release the list never sees: it must not pick a
    // row up for reordering.
    if (event->button() == Qt::RightButton)
        return;
    Q_EMIT mousePressed(event->button());
    const int position = positionAt(event->position().toPoint());
    if (position > 0)
        Q_EMIT rowClicked(position);
}

void FileListView::mouseMoveEvent(QMouseEvent* event)
{
    // A move with a button down belongs to the reordering, not to Qt's drag-selection.
    if (event->buttons() == Qt::NoButton)
        QTreeView::mouseMoveEvent(event);
    Q_EMIT mouseMoved(event->position().toPoint(), event->globalPosition().toPoint());
}

void FileListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    Q_EMIT mouseReleased(event->button());
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    Q_EMIT listDoubleClicked();
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    Q_EMIT keyPressed(event->key(), event->modifiers());
    QTreeView::keyPressEvent(event);
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) { Q_EMIT dragMovedOver(event); }

void FileListView::dragMoveEvent(QDragMoveEvent* event) { Q_EMIT dragMovedOver(event); }

void FileListView::dropEvent(QDropEvent* event) { Q_EMIT dropReceived(event); }

QItemSelectionModel::SelectionFlags FileListView::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // A click on the empty space below the rows keeps the selection: a double-click there removes
    // the selected row.
    return index.isValid() ? QTreeView::selectionCommand(index, event) : QItemSelectionModel::NoUpdate;
}

void FileListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex current = currentIndex();
    const int position =
        event->reason() == QContextMenuEvent::Keyboard ? (current.isValid() ? current.row() + 1 : 0) : positionAt(event->pos());
    FileListModel* rows = fileModel();
    if (position == 0 || !rows)
        return;
    if (!selectionModel()->isRowSelected(position - 1))
        selectPosition(position);
    if (!m_rowMenu)
        m_rowMenu = new QMenu(this);
    m_rowMenu->clear(); // built anew each time, in the language of the moment
    m_rowMenu->addAction(tr("Open Containing Folder"), this, [this, position] { Q_EMIT openFolderChosen(position); });
    QAction* play = m_rowMenu->addAction(tr("Play"), this, [this, position] { Q_EMIT playChosen(position); });
    play->setEnabled(!rows->rowState(position).output.isEmpty());
    m_rowMenu->addAction(tr("Remove"), this, [this] { Q_EMIT removeChosen(); });
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? visualRect(current).bottomLeft() : event->pos();
    m_rowMenu->popup(viewport()->mapToGlobal(at));
    event->accept();
}
