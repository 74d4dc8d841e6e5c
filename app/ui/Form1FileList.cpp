// The main window's file list procedures: each reads its controls and calls into filelist/.
#include "app/ui/Form1.h"

#include "filelist/DropHandling.h"
#include "filelist/FileDialogAdd.h"
#include "filelist/FileListModel.h"
#include "filelist/FolderTreeAdd.h"
#include "filelist/ListEditing.h"
#include "filelist/RowActions.h"
#include "filelist/RowReorder.h"
#include "filelist/Samples.h"
#include "filelist/ui/FileListView.h"

#include <QDropEvent>
#include <QPushButton>

// Each button and list signal gets one handler; the list's mouse signals all feed the view's
// reorder object, and the context menu's removal shares ListView1_RemoveSelected with the Delete
// key.
void Form1::connectFileListEvents()
{
    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(PushButton8, &QPushButton::clicked, this, &Form1::PushButton8_Click);
    connect(ListView1, &FileListView::listDoubleClicked, this, &Form1::ListView1_DblClick);
    connect(ListView1, &FileListView::keyPressed, this, &Form1::ListView1_KeyDown);
    connect(ListView1, &FileListView::rowClicked, this, &Form1::ListView1_ItemClick);
    connect(ListView1, &FileListView::mousePressed, this, &Form1::ListView1_MouseDown);
    connect(ListView1, &FileListView::mouseMoved, this, &Form1::ListView1_MouseMove);
    connect(ListView1, &FileListView::mouseReleased, this, &Form1::ListView1_MouseUp);
    connect(ListView1, &FileListView::dragMovedOver, this, &Form1::ListView1_OLEDragOver);
    connect(ListView1, &FileListView::dropReceived, this, &Form1::ListView1_OLEDragDrop);
    connect(ListView1, &FileListView::openFolderChosen, this, &Form1::ListView1_OpenFolder);
    connect(ListView1, &FileListView::playChosen, this, &Form1::ListView1_Play);
    connect(ListView1, &FileListView::removeChosen, this, &Form1::ListView1_RemoveSelected);
}

// Adding from the dialog needs only the model, while adding a folder and clearing the list also
// get the window itself.
void Form1::PushButton1_Click() { FileDialogAdd::AddFilesFromDialog(*m_fileList); }

void Form1::PushButton3_Click() { AddFolder::AddAllFilesInChosenFolder(*this, *m_fileList); }

void Form1::PushButton7_Click() { ListEditing::ClearList(*this, *m_fileList); }

void Form1::PushButton8_Click() { Samples::LoadSampleFilesReporting(*m_fileList); }

// A double-click removes only the one row at selectedPosition(), whereas Delete and the context
// menu remove every position in selectedPositions().
void Form1::ListView1_DblClick() { ListEditing::RemoveSelectedRow(*this, *m_fileList, ListView1->selectedPosition()); }

void Form1::ListView1_KeyDown(int keyCode, Qt::KeyboardModifiers)
{
    // Delete with any of Shift, Ctrl and Alt; every other key is the list's own business.
    if (keyCode == Qt::Key_Delete)
        ListView1_RemoveSelected();
}

// These act on the position that the view's signal carries rather than on the selection.
void Form1::ListView1_OpenFolder(int position) { RowActions::OpenContainingFolder(*m_fileList, position); }

void Form1::ListView1_Play(int position) { RowActions::Play(*m_fileList, position); }

void Form1::ListView1_RemoveSelected() { ListEditing::RemoveSelectedRows(*this, *m_fileList, ListView1->selectedPositions()); }

// The clicked row's number is dropped: the reorder object is told only that a click happened,
// alongside its press, move and release calls.
void Form1::ListView1_ItemClick(int) { ListView1->reorder().rowClicked(); }

void Form1::ListView1_MouseDown(Qt::MouseButton) { ListView1->reorder().buttonPressed(); }

// The pointer rule runs on every move before reordering sees it; reordering gets the point within
// the list but only the vertical screen coordinate.
void Form1::ListView1_MouseMove(const QPoint& listPoint, const QPoint& screenPoint)
{
    ApplyDefaultPointerRule(*this);
    ListView1->reorder().mouseMoved(listPoint, screenPoint.y());
}

void Form1::ListView1_MouseUp(Qt::MouseButton) { ListView1->reorder().buttonReleased(); }

// The view accepts the drag only for data that DropHandling reports as a file list; anything else
// is ignored, so no drop is offered.
void Form1::ListView1_OLEDragOver(QDragMoveEvent* event)
{
    if (DropHandling::OffersFileList(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Form1::ListView1_OLEDragDrop(QDropEvent* event)
{
    const QStringList paths = DropHandling::DroppedFilePaths(*event->mimeData());
    // A drop that yields no paths is ignored and leaves the model unchanged; otherwise it is
    // accepted before the paths are added.
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropHandling::AddDroppedItems(*m_fileList, paths);
}
