#pragma once

#include "convert/FreeSpace.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class SizeEstimates;

// The sources of a run and where their MP4s go, as far as an estimate needs them.
struct SummaryRequest {
    QStringList sources;
    int quality = 100;
    // Each MP4 beside its source, else in outputFolder (or in outputFolderOf by index, where the
    // command line mirrors the sources' folders).
    bool besideSource = false;
    QString outputFolder;
    QStringList outputFolderOf;
    // Takes the facts read before as they are (SizeEstimates::factsAsRead): for the check at
    // Start, which must answer at once.
    bool factsAsRead = false;

    QString outputFolderFor(qsizetype index) const;
};

// What the MP4s of a list will take and where: the window's line under the list, the question at
// Start and the command line's warning.
struct ListSummary {
    int files = 0;
    qint64 mp4Bytes = 0;
    // The sources whose length cannot be read, counted at their own size.
    int lengthsUnknown = 0;
    QHash<QString, qint64> bytesByFolder;
    QList<FileSystemSpace> spaces;
    // Cut short because a newer request came: nothing in it counts.
    bool abandoned = false;
};

// Estimates every source of request (each file's headers read once through estimates), then the
// free space where they go. Between sources it asks abandon, and stops when it says so.
ListSummary summarize(const SummaryRequest& request, SizeEstimates& estimates, const std::function<bool()>& abandon = {});
