#pragma once

#include "convert/SourceResult.h"

#include <QString>
#include <vector>

// How the sources of a run fared, counted by their status: the window's final message and
// notification and the command line's summary all read it.
struct RunTally {
    int converted = 0; // with a whole MP4
    int partial = 0;   // with an MP4 of less than the source declares: it is damaged
    int unreadable = 0;
    int failed = 0;
    int skipped = 0; // left alone: their own whole MP4 was there from an earlier run
    int planned = 0; // a dry run's sources that would be converted
    int stopped = 0; // cut short or never started because of a stop
    // With "Move converted AVI files to the trash": the sources moved there and their bytes, which
    // come free once the trash is emptied; those that could have gone but stayed; and in a dry run
    // those that would go.
    int trashed = 0;
    qint64 trashedBytes = 0;
    int keptInPlace = 0;
    int wouldTrash = 0;
    // The final message's lists (runs of ConversionRules::listEntry), in the order the results
    // were added.
    QString unreadableList = {};
    QString failedList = {};
    QString partialList = {};
    QString stoppedList = {};

    void add(const SourceResult& result);
    int notConverted() const { return unreadable + failed + stopped; }
    int finished() const { return converted + partial + unreadable + failed + skipped + planned + stopped; }
    // The final message's line of counts (ConversionRules::countsLine) for these results.
    QString countsLine(const QString& folder = {}, bool severalFolders = false) const;

    // The tally of results in their order.
    static RunTally of(const std::vector<SourceResult>& results);
};
