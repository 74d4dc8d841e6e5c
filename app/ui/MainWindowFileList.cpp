// The main window's file list procedures: each reads its controls and calls into filelist/.
#include "app/ui/MainWindow.h"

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

// Each call adds another connection for every signal, so this runs once per window; a second call
// would make each procedure run twice per event.
void MainWindow::connectFileListEvents()
{
    connect(addFilesButton, &QPushButton::clicked, this, &MainWindow::onAddFilesButtonClicked);
    connect(addFolderButton, &QPushButton::clicked, this, &MainWindow::onAddFolderButtonClicked);
    connect(clearListButton, &QPushButton::clicked, this, &MainWindow::onClearListButtonClicked);
    connect(loadSamplesButton, &QPushButton::clicked, this, &MainWindow::onLoadSamplesButtonClicked);
    connect(fileListView, &FileListView::listDoubleClicked, this, &MainWindow::onFileListDoubleClicked);
    connect(fileListView, &FileListView::keyPressed, this, &MainWindow::onFileListKeyPressed);
    connect(fileListView, &FileListView::rowClicked, this, &MainWindow::onFileListItemClicked);
    connect(fileListView, &FileListView::mousePressed, this, &MainWindow::onFileListMousePressed);
    connect(fileListView, &FileListView::mouseMoved, this, &MainWindow::onFileListMouseMoved);
    connect(fileListView, &FileListView::mouseReleased, this, &MainWindow::onFileListMouseReleased);
    connect(fileListView, &FileListView::dragMovedOver, this, &MainWindow::onFileListDragMoved);
    connect(fileListView, &FileListView::dropReceived, this, &MainWindow::onFileListDropped);
    connect(fileListView, &FileListView::openFolderChosen, this, &MainWindow::openRowFolder);
    connect(fileListView, &FileListView::playChosen, this, &MainWindow::playRow);
    connect(fileListView, &FileListView::removeChosen, this, &MainWindow::removeSelectedRows);
}

void MainWindow::onAddFilesButtonClicked() { FileDialogAdd::addFilesFromDialog(*m_fileList); }

void MainWindow::onAddFolderButtonClicked() { FolderWalk::addAllFilesInChosenFolder(*this, *m_fileList); }

void MainWindow::onClearListButtonClicked() { ListEditing::clearList(*this, *m_fileList); }

void MainWindow::onLoadSamplesButtonClicked() { Samples::loadSampleFilesReporting(*m_fileList); }

// Removes just the row at the view's one selected position, while Delete and the row menu's Remove
// pass every selected position.
void MainWindow::onFileListDoubleClicked()
{
    ListEditing::removeSelectedRow(*this, *m_fileList, fileListView->selectedPosition());
}

void MainWindow::onFileListKeyPressed(int keyCode, Qt::KeyboardModifiers)
{
    // Delete with any of Shift, Ctrl and Alt; every other key is the list's own business.
    if (keyCode == Qt::Key_Delete)
        removeSelectedRows();
}

void MainWindow::openRowFolder(int position) { RowActions::openContainingFolder(*m_fileList, position); }

void MainWindow::playRow(int position) { RowActions::play(*m_fileList, position); }

// Shared by the Delete key and the row menu's Remove, so both act on the same set of selected
// positions.
void MainWindow::removeSelectedRows() { ListEditing::removeSelectedRows(*this, *m_fileList, fileListView->selectedPositions()); }

// Click, press, move and release all go to the view's reorder helper; the clicked position and the
// mouse buttons are not passed on to it.
void MainWindow::onFileListItemClicked(int) { fileListView->reorder().rowClicked(); }

void MainWindow::onFileListMousePressed(Qt::MouseButton) { fileListView->reorder().buttonPressed(); }

void MainWindow::onFileListMouseMoved(const QPoint& listPoint, const QPoint& screenPoint)
{
    // On every move the pointer is first set by the default rule, and only then does the reorder
    // see the move, with the list point and just the vertical screen coordinate.
    applyDefaultPointerRule(*this);
    fileListView->reorder().mouseMoved(listPoint, screenPoint.y());
}

void MainWindow::onFileListMouseReleased(Qt::MouseButton) { fileListView->reorder().buttonReleased(); }

void MainWindow::onFileListDragMoved(QDragMoveEvent* event)
{
    // Accepting only drags that offer a file list lets the view refuse anything else before it is
    // dropped.
    if (DropHandling::offersFileList(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::onFileListDropped(QDropEvent* event)
{
    const QStringList paths = DropHandling::droppedFilePaths(*event->mimeData());
    // A drop that yields no paths is ignored, so the source sees it refused and the list stays as
    // it was.
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropHandling::addDroppedItems(*m_fileList, paths);
}
