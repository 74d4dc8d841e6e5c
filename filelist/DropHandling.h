#pragma once

#include <QStringList>

class FileRows;
class QMimeData;

// Files and folders dropped on the file list.
namespace DropHandling {

// The local paths that the dragged data carries as file URLs, in the order given; data without
// any (text, web addresses) gives none.
QStringList droppedFilePaths(const QMimeData& data);

// True when the data carries a file list the list can take.
bool offersFileList(const QMimeData& data);

// Adds the dropped items in order: a folder with every file of its tree ("*.*"), anything else as
// one row, exactly as dropped. A path that leads nowhere by the time it is looked at (gone, or a
// broken link) is skipped without a message. Failures inside a folder's walk are reported as onFileListDropped's.
void addDroppedItems(FileRows& rows, const QStringList& paths);

} // namespace DropHandling
