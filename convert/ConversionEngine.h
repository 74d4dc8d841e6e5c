#pragma once

#include "common/ErrorReport.h"
#include "common/UniqueFd.h"
#include "convert/ConversionSetup.h"
#include "convert/ConverterWait.h"
#include "convert/DeclaredLengths.h"
#include "convert/FullFileSystems.h"
#include "convert/RunPlan.h"
#include "convert/RunProgress.h"
#include "convert/SourceResult.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The one scheduler of a run of conversions, for the window and the command line alike: the
// sources, each with the MP4 name the caller gave it before the run, are shared out among worker
// threads, each converting one source at a time (probe, quality, same-file guard, temporary
// output, encode). Every source gets one SourceResult; progress and the stop live here. A run
// starts and returns at once; the caller's thread hears of it through the hooks, and its events
// must run until ended is told (the window's own loop, or one the command line runs for it).
class ConversionEngine {
public:
    // What the caller adds to each source's conversion. Unless said otherwise each is called on the
    // worker thread that converts the source, with the source's index in the run; none is needed.
    struct Hooks {
        // The quality in percent, read as each source's bitrate is scaled.
        std::function<qint32()> quality;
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
        // A source failed because the file system of its MP4 is full, the first since that file
        // system was last answered for (folder: the MP4's). With this hook, the sources for that
        // file system are held until retryFileSystem() or leaveFileSystem() answers; without it,
        // every source for it not started yet fails at once.
        std::function<void(FullFileSystems::Device device, const QString& folder)> fileSystemFull;
        // A source taken up is held for the answer about its full file system.
        std::function<void(int index)> held;
        // On the thread that started the run: every 250 ms while it runs, and once as it starts.
        std::function<void()> tick;
        // On the thread that started the run, once every worker has ended and every source has its
        // result, after the last finished. The engine may not be destroyed inside it.
        std::function<void()> ended;
    };

    // The engine can be stopped from its construction on, before its run starts.
    ConversionEngine(ConversionSetup& setup, Hooks hooks);
    ~ConversionEngine();
    ConversionEngine(const ConversionEngine&) = delete;
    ConversionEngine& operator=(const ConversionEngine&) = delete;

    // A dry run: each source is probed, named and checked, and nothing is written.
    void setPlanOnly(bool planOnly) { m_planOnly = planOnly; }
    // Where a message for the whole run goes (fewer jobs than asked for fit); nowhere unless set.
    void setRunMessage(std::function<void(const QString&)> message) { m_runMessage = std::move(message); }

    // Starts converting every source, with up to jobs workers at once, as many as the system
    // allows, and returns at once; outputs: the MP4 of each source, by index. Once per engine.
    void start(QStringList sources, QStringList outputs, int jobs);
    // The same for a plan: the setup takes its converter, work folder and sources, and the run
    // leaves alone what the plan says.
    void start(const RunPlan& plan, int jobs);
    // Whether a run started and has not ended yet.
    bool running() const { return m_workersLeft > 0 || m_endPending; }
    // The one stop of a run, whoever asks (a Stop, a closed window, the program's end, Ctrl+C):
    // starts no further source and ends the converters of this run that are running. Safe from any
    // thread and at any time, also before the run starts; what it cuts short is reported as stopped.
    void stop();
    bool stopRequested() const { return m_setup.stopRequested(); }
    // The answers about a full file system (Hooks::fileSystemFull), from any thread. Retry: the
    // sources that failed for it are converted again and the held ones go on. Leave: they fail,
    // with the reason, and so does every further source for it; the rest of the run goes on.
    void retryFileSystem(FullFileSystems::Device device) { m_full.retry(device); }
    void leaveFileSystem(FullFileSystems::Device device) { m_full.giveUp(device); }
    // For the program's end, on the thread that started the run: stops the run and waits up to
    // waitMs for its workers to let go of their sources, so that nothing they use is torn down
    // under them. True when no worker runs any more.
    bool stopAndWait(int waitMs);

    // How far the run has come, for a bar or a status line. Safe from any thread.
    RunProgress::Snapshot snapshot() const;
    // Every source's result, by index, once ended is told.
    const std::vector<SourceResult>& results() const { return m_results; }

private:
    struct Running {
        int index = 0;
        QString progressPath;
        std::optional<qint64> durationUs;
    };

    void work();
    // Converts the source at index unless its file system is full: no result when it is held.
    std::optional<SourceResult> convertUnlessFull(int index, class SourceConverter& converter,
                                                  const std::function<qint32()>& quality);
    // The source is held: it counts as neither running nor finished.
    void setAside(int index);
    void begin(int index, const QString& progressPath, std::optional<qint64> durationUs);
    void finish(int index, SourceResult result);
    // A result made final: with trashSources its source goes to the trash when it may, right
    // here on the worker thread (SourceTrash::dispose); a dry run says which would go.
    SourceResult settled(SourceResult result) const;
    // Every source no worker has taken fails with reason.
    void failUntaken(const QString& reason);
    int startWorkers(int wanted);
    void workerEnded();
    void end();
    qint64 doneOf(const Running& job) const;

    ConversionSetup& m_setup;
    QStringList m_sources;
    QStringList m_outputs;
    Hooks m_hooks;
    std::function<std::optional<SourceResult>(int index)> m_leftAlone;
    bool m_planOnly = false;
    bool m_trashSources = false;
    std::function<void(const QString&)> m_runMessage;
    RunningConverters m_converters;
    std::atomic<int> m_next{0};
    QElapsedTimer m_clock;
    std::vector<std::unique_ptr<class QThread>> m_threads;
    std::unique_ptr<DeclaredLengths> m_declared;
    // The workers' ends and the ticks reach the starting thread through this object.
    QObject m_events;
    QTimer m_ticks;
    FullFileSystems m_full;
    int m_workersLeft = 0;
    bool m_endPending = false;

    mutable QMutex m_lock;          // guards what follows
    std::vector<Running> m_running; // in the order they started
    std::vector<SourceResult> m_results;
    int m_finished = 0;
    qint64 m_finishedSourceTime = 0; // summed durations of finished sources that had one
    int m_finishedWithDuration = 0;
};
