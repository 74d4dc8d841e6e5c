#pragma once

#include <QString>
#include <optional>

// How far a run of conversions has come and how long the rest will take, measured in source time:
// a long source weighs more than a short one. The window's bar and the command line's status
// line both reckon with it.
namespace RunProgress {

// The run's source time at one moment, in microseconds. Sources whose duration is not known yet
// (not probed, or the probe could not tell) are reckoned at the average known duration.
struct SourceTimes {
    qint64 elapsedMs = 0;
    qint64 sourceTimeDone = 0;  // encoded so far
    qint64 sourceTimeKnown = 0; // summed durations of every source whose duration is known
    int sourcesKnown = 0;       // how many those are
    int sourcesUnknown = 0;     // sources still to do without a known duration
    int finishedUnknown = 0;    // sources finished without a known duration
};

// Seconds left at the speed so far; nothing until the run has gone on long enough for the speed
// to mean something.
std::optional<qint64> SecondsLeft(const SourceTimes& times);

// The share of the run that is done, from 0 to 100. Without any known duration every source
// counts the same.
double PercentDone(const SourceTimes& times);

// "1:05", "12:03", "1:02:05".
QString ClockText(qint64 seconds);

// Source time an encode has done, from the last lines of its progress file; 0 while it tells
// nothing.
qint64 MicrosecondsDone(const QString& progressPath);

// The window's run, one source after another: which source is in work, how far its encode has
// come, and what the finished ones weighed.
class Sequence {
public:
    // total: the sources of the run. The clock starts now.
    explicit Sequence(int total);

    // The source at position (from 1) is next; its duration is not known until its probe.
    void startSource(int position, const QString& path);
    // Its encode starts, writing progress to progressPath (empty: none).
    void encodeStarting(const QString& progressPath, std::optional<qint64> durationUs);
    // It is done with, however it ended.
    void finishSource();
    // Reads how far the encode in work has come, once for the times and the text that follow.
    void refresh();

    SourceTimes times() const;
    // The share of the run for the bar: PercentDone, but never less than the bar showed before.
    double barPercent();
    // "holiday.avi: 45 % · 3 of 20 · 1:10 left", leaving out what is not known yet.
    QString text() const;

private:
    int m_total;
    qint64 m_startMs;
    int m_position = 0;
    QString m_path;
    QString m_progressPath;
    std::optional<qint64> m_durationUs;
    qint64 m_currentDone = 0;
    qint64 m_finishedTime = 0;
    int m_finishedKnown = 0;
    int m_finishedUnknown = 0;
    double m_barPercent = 0;
};

} // namespace RunProgress
