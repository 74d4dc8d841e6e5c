#pragma once

#include "common/ErrorReport.h"
#include "common/UniqueFd.h"
#include "convert/ConversionSetup.h"
#include "convert/ConverterWait.h"
#include "convert/DeclaredLengths.h"
#include "convert/RunProgress.h"
#include "convert/SourceResult.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The one scheduler of a run of conversions, for the window and the command line alike: the
// sources, each with the MP4 name the caller gave it before the run, are shared out among worker
// threads, each converting one source at a time (probe, quality, same-file guard, temporary
// output, encode). Every source gets one SourceResult; progress and the stop live here.
class ConversionEngine {
public:
    // What the caller adds to each source's conversion. Each is called on the worker thread that
    // converts the source, with the source's index in the run; none is needed.
    struct Hooks {
        // The quality in percent, read as each source's bitrate is scaled.
        std::function<qint32()> quality;
        // A result for a source the run leaves alone (its own whole MP4 is there already), or
        // nothing to convert it.
        std::function<std::optional<SourceResult>(int index)> leftAlone;
        // Makes the output's folder and returns it opened (SourceConverter::OutputPreparing).
        std::function<Expected<UniqueFd>(int index, const QString& outputPath)> prepareOutput;
        // Checks in a dry run what preparing the output would meet (SourceConverter::OutputChecking).
        std::function<Expected<void>(int index, const QString& outputPath)> checkOutput;
        // Takes a failure the user is to be told of instead of the error dialog, which then shows it.
        std::function<void(int index, const StepFailure& failure)> failed;
        // Told as a source is taken up and once its result is final, in no particular order
        // between workers.
        std::function<void(int index)> started;
        std::function<void(int index, const SourceResult& result)> finished;
    };

    // outputs: the MP4 of each source, by index.
    ConversionEngine(ConversionSetup& setup, QStringList sources, QStringList outputs, Hooks hooks);
    ~ConversionEngine();
    ConversionEngine(const ConversionEngine&) = delete;
    ConversionEngine& operator=(const ConversionEngine&) = delete;

    // A dry run: each source is probed, named and checked, and nothing is written.
    void setPlanOnly(bool planOnly) { m_planOnly = planOnly; }
    // Where a message for the whole run goes (fewer jobs than asked for fit); nowhere unless set.
    void setRunMessage(std::function<void(const QString&)> message) { m_runMessage = std::move(message); }

    // Converts every source with up to jobs workers at once, as many as the system allows, and
    // returns once the last has ended. The calling thread's events keep running meanwhile, and
    // tick runs every 250 ms on it.
    void run(int jobs, const std::function<void()>& tick = {});
    // Starts no further source and ends the converters of this run that are running. Safe from any
    // thread; what it cuts short is reported as stopped.
    void stop();
    bool stopRequested() const { return m_setup.stopRequested(); }
    // For the program's end, on the thread that called run(): stops the run and waits up to
    // waitMs for its workers to let go of their sources, so that nothing they use is torn down
    // under them. True when no worker runs any more.
    bool stopAndWait(int waitMs);

    // How far the run has come, for a bar or a status line. Safe from any thread.
    RunProgress::Snapshot snapshot() const;
    // How far the source at index has come while it is converted; nothing before its encode
    // tells.
    std::optional<int> percentOf(int index) const;
    // Every source's result, by index, once run() has returned.
    const std::vector<SourceResult>& results() const { return m_results; }

private:
    struct Running {
        int index = 0;
        QString progressPath;
        std::optional<qint64> durationUs;
    };

    void work();
    void begin(int index, const QString& progressPath, std::optional<qint64> durationUs);
    void finish(int index, SourceResult result);
    // Every source no worker has taken fails with reason.
    void failUntaken(const QString& reason);
    int startWorkers(int wanted, class QObject* context, const std::function<void()>& onFinished);
    qint64 doneOf(const Running& job) const;

    ConversionSetup& m_setup;
    const QStringList m_sources;
    const QStringList m_outputs;
    const Hooks m_hooks;
    bool m_planOnly = false;
    std::function<void(const QString&)> m_runMessage;
    RunningConverters m_converters;
    std::atomic<int> m_next{0};
    QElapsedTimer m_clock;
    std::vector<std::unique_ptr<class QThread>> m_threads;
    DeclaredLengths m_declared;

    mutable QMutex m_lock;          // guards what follows
    std::vector<Running> m_running; // in the order they started
    std::vector<SourceResult> m_results;
    int m_finished = 0;
    qint64 m_finishedSourceTime = 0; // summed durations of finished sources that had one
    int m_finishedWithDuration = 0;
};
