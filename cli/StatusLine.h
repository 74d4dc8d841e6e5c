#pragma once

#include <QList>
#include <QString>
#include <optional>

// The live status line `clipwend --convert` keeps rewriting on a terminal's standard error.
namespace StatusLine {

struct RunningSource {
    QString path;               // only its file name is shown
    std::optional<int> percent; // nothing while its duration or progress is unknown
};

// Everything the line shows, as the converter's scheduler sees it at one moment.
struct Snapshot {
    int finished = 0; // sources with their report line written
    int total = 0;
    QList<RunningSource> running; // in the order they started
    qint64 elapsedMs = 0;
    // For the estimate of the time left, in source time (microseconds): encoded so far, the
    // summed durations of every source whose duration is known (finished, running or probed),
    // how many those are, and how many sources still to do have no known duration yet. The
    // latter are reckoned at the average known duration.
    qint64 sourceTimeDone = 0;
    qint64 sourceTimeKnown = 0;
    int sourcesKnown = 0;
    int sourcesUnknown = 0;
};

// Seconds left at the speed so far; nothing until some source time is done and known.
std::optional<qint64> SecondsLeft(const Snapshot& snapshot);

// "3/20 done | clip1.avi 45%, clip2.avi --% | 0:42 elapsed, 1:10 left", with "--:--" for an
// unknown estimate. It fits in width characters: long names are shortened in the middle, then
// running sources beyond the room are counted as "+N more" (or left out), then the times go, and
// at last the line is cut. Control characters in names show as "?", so the line stays one line.
QString Text(const Snapshot& snapshot, int width);

} // namespace StatusLine
