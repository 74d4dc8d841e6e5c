#include "filelist/ui/FileListView.h"

#include "common/AppInfo.h"
#include "common/BusyPointer.h"
#include "filelist/FileListModel.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

FileListView::FileListView(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true); // keeps appending and painting long lists cheap
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows never leave by dragging, and Qt's own scrolling at the edges would fight the
    // reordering's scrolling; drops arrive as file lists only.
    setDragEnabled(false);
    setAutoScroll(false);
    setDropIndicatorShown(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setMouseTracking(true); // every move over the list counts, pressed button or not
}

FileListView::~FileListView() = default;

void FileListView::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    FileListModel* rows = fileModel();
    m_reorder = rows ? std::make_unique<RowReorder>(*rows, *this) : nullptr;
}

FileListModel* FileListView::fileModel() const { return qobject_cast<FileListModel*>(model()); }

void FileListView::setListPointer(int kind)
{
    m_listPointer = kind;
    if (kind == CustomPointer) {
        // The drag image lies in the installation folder; without it a stock move pointer serves.
        const QPixmap image(AppInfo::InstallFolder() + QStringLiteral("/drag.ico"));
        viewport()->setCursor(image.isNull() ? QCursor(Qt::DragMoveCursor) : QCursor(image));
    } else if (kind == ArrowPointer) {
        viewport()->setCursor(Qt::ArrowCursor);
    } else {
        viewport()->unsetCursor();
    }
}

int FileListView::selectedPosition() const
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return selected.isEmpty() ? 0 : selected.first().row() + 1;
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
