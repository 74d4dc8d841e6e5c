#pragma once

#include <QList>
#include <QString>
#include <optional>

// How far a run of conversions has come and how long the rest will take, measured in source time:
// a long source weighs more than a short one. The window's bar and the command line's status
// line both reckon with it.
namespace RunProgress {

// The run's source time at one moment, in microseconds. A source's duration is the converter's
// figure once its probe has told it, before that the length its header declares. For the bar's
// share, sources whose duration is not known are reckoned at the average known duration.
struct SourceTimes {
    qint64 elapsedMs = 0;
    qint64 sourceTimeDone = 0;  // encoded so far
    qint64 sourceTimeKnown = 0; // summed durations of every source whose duration is known
    int sourcesKnown = 0;       // how many those are
    int sourcesUnknown = 0;     // sources still to do without a known duration
    int finishedUnknown = 0;    // sources finished without a known duration
};

// Seconds left at the speed so far; nothing while a source still to do has no known duration,
// and nothing until the run has gone on long enough for the speed to mean something.
std::optional<qint64> secondsLeft(const SourceTimes& times);

// The share of the run that is done, from 0 to 100. Without any known duration every source
// counts the same.
double percentDone(const SourceTimes& times);

// "1:05", "12:03", "1:02:05".
QString clockText(qint64 seconds);

// Source time an encode has done, from the last lines of its progress file; 0 while it tells
// nothing.
qint64 microsecondsDone(const QString& progressPath);

// One source in work, as a bar or a status line shows it.
struct RunningSource {
    QString path;               // only its file name is shown
    std::optional<int> percent; // nothing while its duration or progress is unknown
    int index = 0;              // its place in the run, from 0
};

// Everything a run's progress shows, as its scheduler sees it at one moment.
struct Snapshot : SourceTimes {
    int finished = 0; // sources with their result
    int total = 0;
    QList<RunningSource> running; // in the order they started
};

// The share of the run for the window's bar: percentDone, but never less than it showed before.
// A source whose header declares no length is reckoned at the average until its probe, and the
// converter's figure may differ from the header's, so a share can shrink. A bar that steps back misleads more than
// one that waits: it holds until the share catches up.
class RisingPercent {
public:
    double next(const SourceTimes& times);

private:
    double m_shown = 0;
};

// The bar's text: "holiday.avi: 45 % · 3 of 20 · 1:10 left" with one source in work,
// "holiday.avi 45 %, beach.avi 12 % · 4 of 20 · 1:10 left" with several, leaving out what is not
// known yet. The count is of the sources begun; numbers follow the user's locale.
QString barText(const Snapshot& snapshot);

} // namespace RunProgress
