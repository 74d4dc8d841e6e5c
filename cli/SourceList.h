#pragma once

#include "common/ErrorReport.h"
#include "filelist/FolderWalk.h"

#include <QStringList>

// The sources of a run of `clipwend --convert`, from the paths it was given.
struct ExpandedSources {
    QStringList paths;
    // For each path, the subfolder --keep-folders gives its MP4 below the output folder (see
    // OutputLayout::mirroredSubfolder); empty for a source named by itself.
    QStringList subfolders;
    bool stopped = false; // the walk was stopped before its end
};

// Files and folders as the command line names them, made absolute against the current folder;
// folders are walked for their AVI files as "Add All AVI File(s) In Folder" walks them, anything
// else is taken as it is. A path that names nothing (an empty argument, a relative one without a
// current folder) is kept as it was given, so that its report line says it is missing rather
// than the run leaving it out unannounced. A failure of the walk goes to onFailure; control can
// stop the walk and is told of folders closed to it.
ExpandedSources expandSources(const QStringList& paths, const FailureSink& onFailure, const FolderWalk::WalkControl& control);
