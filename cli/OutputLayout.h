#pragma once

#include "common/Expected.h"
#include "common/UniqueFd.h"

#include <QMutex>
#include <QString>
#include <sys/types.h>
#include <vector>

// Where the MP4s of an archive run go: the folders that --keep-folders mirrors below the output
// folder.
namespace OutputLayout {

// The subfolder below the output folder where --keep-folders puts the MP4 of a source found
// below a named folder, as `cp -r NAMED OUT` would place the source: the named folder's own name,
// then the source's folders below it ("Videos/2009/cardA" for ~/Videos/2009/cardA/MVI_0001.AVI
// below ~/Videos). namedFolder is the argument as given (for its last name), walkedFolder the
// absolute folder the walk started from. A named folder without a name of its own (".", "..",
// "/") adds none, as its contents go straight into the output folder. Empty for a source that
// is not below walkedFolder.
QString mirroredSubfolder(const QString& namedFolder, const QString& walkedFolder, const QString& source);

// The folder path joined with the subfolder, without a doubled "/"; the folder itself when the
// subfolder is empty.
QString below(const QString& folder, const QString& subfolder);

// Makes each missing folder of subfolder below folder, one step at a time from the folder opened
// once, with the mode a new folder gets (0777 less the umask), and returns the last one opened:
// the result goes into that folder, whatever is renamed in its place later. A step that is a
// symbolic link, or anything but a folder, is never followed, whoever put it there: that fails
// naming the folder and the cause, as does a folder that cannot be made.
class MadeFolders;
Expected<UniqueFd> makeSubfolders(const QString& folder, const QString& subfolder, MadeFolders* made = nullptr);

// What a run that makes the subfolders and then writes outputPath into the last one would meet,
// asked without making or writing anything (for a dry run): each folder that is there is opened
// as makeSubfolders opens it, failing alike on a link or on anything but a folder; the first one
// missing must be one that could be made there, and all below it would be new; when all are there,
// the MP4 must be one that can be written into the last (TemporaryOutput::checkWritable).
Expected<void> checkOutput(const QString& folder, const QString& subfolder, const QString& outputPath);

// The folders a run has made, so that those left empty (their sources got no MP4 after all) go
// again at its end. Safe to use from several threads.
class MadeFolders {
public:
    void add(const QString& path, int openFolder);
    // Removes each folder made that holds nothing, the deepest first. A folder that is no longer
    // the one made (renamed away, replaced by another) or holds anything stays.
    void removeEmpty();

private:
    struct Made {
        QString path;
        dev_t device;
        ino_t inode;
    };
    QMutex m_lock;
    std::vector<Made> m_made;
};

} // namespace OutputLayout
