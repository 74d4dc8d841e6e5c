#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// How far an encode has come, from the converter's machine-readable progress ("-progress" writes
// blocks of key=value lines, each block ending in progress=continue or progress=end), measured
// against the source's duration from the probe's report.
class ConverterProgress {
public:
    // Takes any piece of the progress stream, as a pipe or a growing file delivers it; a line
    // split between two pieces is joined first.
    void feed(const QByteArray& piece);

    // Source time encoded so far, in microseconds; 0 until the converter names a time.
    qint64 microsecondsDone() const { return m_done; }

private:
    void takeLine(const QByteArray& line);

    QByteArray m_partial;
    qint64 m_done = 0;
};

namespace ConverterTimes {

// The same, one line at a time, for a reader that goes through a report once for several facts.
struct DurationRule {
    std::optional<qint64> duration;
    bool decided = false;
    void take(QByteArrayView line);
};

// "HH:MM:SS.fraction" (hours may have more digits) in microseconds; nothing for anything else.
std::optional<qint64> clockToMicroseconds(const QByteArray& text);

// Whole percent done, 0 to 100; nothing when the duration is unknown.
std::optional<int> percentDone(qint64 microsecondsDone, std::optional<qint64> duration);

} // namespace ConverterTimes
