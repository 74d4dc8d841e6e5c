#pragma once

#include "convert/SourceResult.h"

#include <QHash>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <vector>

// The file systems a run found full, and what becomes of the sources whose MP4s go there. A full
// disk is met once: after one source failed for it, no further source for that file system starts.
// The command line gives that file system up at once: every source for it not started yet fails
// with notStartedReason. The window holds those sources, and the ones that failed for it, until
// the user answers: Retry hands them all back to be converted, Stop fails them. Sources for other
// file systems go on meanwhile. Safe from any thread.
class FullFileSystems {
public:
    using Device = dev_t;

    // holding: sources for a full file system wait for retry() or giveUp(); without it the file
    // system is given up as soon as it is found full.
    explicit FullFileSystems(bool holding) : m_holding(holding) {}

    // The file system outputPath's MP4 goes to: its folder's, or for a folder not made yet the
    // nearest one above it that exists. Worked out once per folder; nothing when no folder of the
    // path can be looked at.
    std::optional<Device> deviceOf(const QString& outputPath);

    // Whether a source may start whose MP4 (outputPath) goes to device. Held: it is held for the
    // answer and next() hands it back later. GivenUp: the caller fails it with notStarted().
    // round, when given, gets how many times device was retried so far, for failedFull().
    enum class Admission { Start, Held, GivenUp };
    Admission admit(int index, Device device, const QString& source, const QString& outputPath, int* round = nullptr);

    // A source admitted in round failed (result) because device was full. True when it is held
    // for the answer, or converted again at once because it met the full disk before the last
    // Retry: the caller gives it no result now. ask is told once each time a file system is found
    // full, with the MP4's folder, for the caller to ask about it; only when holding.
    bool failedFull(int index, Device device, int round, const QString& outputPath, const SourceResult& result,
                    const std::function<void(Device device, const QString& folder)>& ask);

    // The answers. Retry: the file system is no longer taken for full, and its held sources are
    // converted again. Give up: its held sources fail, those that failed with their own result,
    // the others not started; so does every later source for it.
    void retry(Device device);
    void giveUp(Device device);
    // The run stops: nothing waits for an answer any more; held sources that failed keep their
    // result, the others are handed back for the stop to end them.
    void stop();

    // What a worker takes up next: a source handed back (with the result it ends with, or none to
    // convert it again), else fresh() (the run's next source never taken, nothing when none is
    // left). While sources are held for an answer and none is left to take, waits for the answer
    // or a stop. Nothing once the run has no source left for it.
    struct Taken {
        int index = 0;
        std::optional<SourceResult> result;
    };
    std::optional<Taken> next(const std::function<std::optional<int>()>& fresh);

    // The reason of a source not started because the file system of its MP4 is full.
    static QString notStartedReason(const QString& outputPath);
    static SourceResult notStarted(const QString& source, const QString& outputPath);

private:
    struct Waiting {
        int index = 0;
        QString source;
        QString outputPath;
        std::optional<SourceResult> failed; // the result of a source that met the full disk itself
    };
    struct State {
        bool givenUp = false;
        std::vector<Waiting> held;
    };

    // Hands back what a file system holds: a source that failed ends with its own result when
    // keepFailed, the others fail as not started when failOthers; the rest is converted again.
    // Called with m_lock held.
    void handBack(State& state, bool keepFailed, bool failOthers);

    const bool m_holding;
    std::mutex m_lock; // guards what follows
    std::condition_variable m_answered;
    QHash<QString, Device> m_devices; // by folder
    std::map<Device, State> m_full;
    std::map<Device, int> m_rounds; // how many times each file system was retried
    std::deque<Taken> m_handedBack;
    int m_heldCount = 0;
    bool m_stopped = false;
};
