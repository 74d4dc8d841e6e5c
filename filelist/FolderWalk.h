#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The folder walk of the AddFolder module.
namespace FolderWalk {

class FolderReading;

// True for the root folder, which may be written with several separators ("//" once the walk
// has appended its own).
bool isRootFolder(const QString& entry);

// Called for each folder of the walk's result, in the result's order, while the folder is open.
using FolderVisit = std::function<void(const QString& entry, const FolderReading& reading)>;

// What a caller may ask of a walk beyond the walk itself; the default asks nothing, which is the
// window's way: a folder closed to us is left out without a word.
struct WalkControl {
    // Asked before each folder is read: true ends the walk there, with the folders read so far,
    // so that an interrupted program need not wait for a whole tree.
    std::function<bool()> stopRequested;
    // Told of each folder that is left out because it is closed to us: its path (no final "/")
    // and the system's reason, for a caller that must not let a folder go missing unannounced.
    std::function<void(const QString& folder, const QString& reason)> unreadableFolder;
};

// Extends the folder list (entries end with "/") with every qualifying subfolder of its folders,
// level by level: first the folders of the list itself, then the first level below them, then
// the next. Subfolders are taken in NTFS name order, whatever characters or bytes their names
// hold, however deep the tree goes. A folder whose subfolders
// cannot be listed because it is closed to us is removed from the list, and a subfolder that is
// gone by the time it is looked at is left out, without a message. Symbolic links to folders are
// followed, but each folder is walked once per call: a second path to a folder already on the
// walk (a link loop, a link to a sibling) is left out too. Yields to the event loop as it goes.
// With visit, each folder's directory search for the pattern is made from the same reading and
// handed to it: the tree's files in the order of the folder list, with every folder read only
// once. False when the walk was stopped before its end.
bool walkFolderTree(QStringList& folders, bool recurse, const QString& pattern, const FolderVisit& visit,
                    const WalkControl& control = {});

} // namespace FolderWalk
