#include "cli/BatchConversion.h"

#include "cli/JobLimits.h"
#include "cli/OutputLayout.h"
#include "cli/StatusLine.h"
#include "cli/TerminalOutput.h"
#include "common/Failure.h"
#include "common/MainPaths.h"
#include "convert/ChildProcess.h"
#include "convert/ConversionRules.h"
#include "convert/ConversionSetup.h"
#include "convert/ConverterLocation.h"
#include "convert/ConverterProgress.h"
#include "convert/ConverterWait.h"
#include "convert/ExistingResults.h"
#include "convert/OutputNames.h"
#include "convert/RunProgress.h"
#include "convert/SourceConverter.h"
#include "convert/WorkFolder.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <vector>

class BatchConversion::State {
public:
    // Report lines name outputs by full path, whatever the folder was called on the command line.
    static CommandLine::ConvertOptions withAbsoluteFolder(CommandLine::ConvertOptions options)
    {
        if (!options.outputFolder.isEmpty())
            options.outputFolder = CommandLine::AbsolutePaths({options.outputFolder}).value(0, options.outputFolder);
        return options;
    }

    State(const CommandLine::ConvertOptions& given, const ExpandedSources& expanded, TerminalOutput& output)
        : options(withAbsoluteFolder(given)), sources(expanded.paths), subfolders(expanded.subfolders), output(output)
    {
        // Every name is given out, in list order, before any job starts: which job reaches a
        // source first must not decide which of two same-named clips gets " (2)". So a re-run
        // gives the same names, which --skip-existing relies on.
        QStringList wanted;
        for (qsizetype index = 0; index < sources.size(); ++index) {
            setup.sources.add(sources.at(index));
            wanted.append(outputPathOf(int(index)));
        }
        // A source whose own whole MP4 is there keeps its name, whichever same-named source comes
        // first in the list this time; the others are named around it.
        OutputNames names;
        if (options.skipExisting)
            proven = ExistingResults::ProvenResults(sources, wanted);
        for (const QString& path : std::as_const(proven))
            names.reserve(path);
        for (qsizetype index = 0; index < sources.size(); ++index)
            outputs.append(proven.contains(int(index)) ? proven.value(int(index)) : names.claim(wanted.at(index)));
        setup.wantProgress = output.showsStatus();
    }

    // The converter and the work folder, looked up once for every source. Without them the sources
    // still get their report lines, which say why.
    void prepare()
    {
        try {
            setup.converter = ConverterLocation::Locate();
        } catch (const Failure& failure) {
            output.message(failure.description());
        }
        // A dry run neither makes the work folder nor sweeps it: its probes report into memory.
        try {
            if (options.dryRun) {
                WorkFolder::Check();
                setup.reportsInMemory = true;
            } else {
                setup.workFolder = WorkFolder::Prepare();
            }
        } catch (const Failure& failure) {
            output.message(failure.description());
        }
    }

    void work();
    QString outputPathOf(int index) const
    {
        const bool toFolder = options.save == CommandLine::SaveChoice::OutputFolder;
        const QString folder =
            options.keepFolders ? OutputLayout::Below(options.outputFolder, subfolders.value(index)) : options.outputFolder;
        return ConversionRules::OutputPath(sources.at(index), toFolder, !toFolder, folder, {});
    }
    // Starts up to wanted workers, as many as the system allows, each calling onFinished in
    // context's thread when it ends; the sources fail with the reason when none starts.
    std::vector<std::unique_ptr<QThread>> startWorkers(int wanted, QObject* context, const std::function<void()>& onFinished);
    // Every source no worker has taken fails with reason.
    void failUntaken(const QString& reason);
    void started(int index, const QString& progressPath, std::optional<qint64> duration);
    void finished(int index, SourceResult result);
    // With --skip-existing, a source left alone: skipped for its own whole MP4, failed for a file
    // under its output name that cannot be read; nothing for a source to convert.
    std::optional<SourceResult> leftAlone(int index) const;
    StatusLine::Snapshot snapshot();

    struct Running {
        int index = 0;
        QString source;
        QString progressPath;
        std::optional<qint64> duration;
    };

    const CommandLine::ConvertOptions options;
    const QStringList sources;
    const QStringList subfolders; // below the output folder, by index, for --keep-folders
    QStringList outputs;          // the MP4 each source gets, by index
    QHash<int, QString> proven;   // with --skip-existing: the sources whose own whole MP4 is there
    OutputLayout::MadeFolders madeFolders;
    TerminalOutput& output;
    ConversionSetup setup;
    std::atomic<int> next{0};
    QElapsedTimer clock;

    QMutex lock;                  // guards what follows
    std::vector<Running> running; // in the order they started
    ConvertReport::Totals totals;
    qint64 finishedSourceTime = 0; // summed durations of finished sources that had one
    int finishedWithDuration = 0;
};

void BatchConversion::State::work()
{
    // Each worker waits for its own converters; a failed step is said on standard error with the
    // source it concerns, and the source's line gives the reason.
    BlockingWait wait;
    QString current;
    const FailureSink say = [&](const QString& description) { output.message(current + QStringLiteral(": ") + description); };
    ReportingProcedure procedure(LocationText(QStringLiteral("Main"), QStringLiteral("Convert")), say);
    SourceConverter converter(setup, wait, procedure, say);
    converter.setPlanOnly(options.dryRun);
    int index = 0;
    converter.setEncodeStarting(
        [&](const QString& progressPath, std::optional<qint64> durationUs) { started(index, progressPath, durationUs); });
    // The mirrored folders are made only for a source that is about to be written.
    converter.setOutputPreparing([&](const QString&) {
        return options.keepFolders ? OutputLayout::MakeSubfolders(options.outputFolder, subfolders.value(index), &madeFolders)
                                   : UniqueFd();
    });
    // A dry run meets what making them and writing there would meet, and makes nothing.
    if (options.keepFolders)
        converter.setOutputChecking([&](const QString& outputPath) {
            OutputLayout::CheckOutput(options.outputFolder, subfolders.value(index), outputPath);
        });
    for (;;) {
        index = next.fetch_add(1);
        // After a stop every source left still gets its line: its converter starts nothing.
        if (index >= sources.size())
            return;
        current = sources.at(index);
        if (std::optional<SourceResult> alone = options.skipExisting ? leftAlone(index) : std::nullopt) {
            finished(index, std::move(*alone));
            continue;
        }
        started(index, {}, std::nullopt);
        finished(index, converter.convert(current, outputs.at(index), [&] { return qint32(options.quality); }));
    }
}

std::optional<SourceResult> BatchConversion::State::leftAlone(int index) const
{
    SourceResult result;
    result.source = sources.at(index);
    if (proven.contains(index)) {
        result.status = SourceResult::Status::Skipped;
        result.output = outputs.at(index);
        result.reason = ExistingResults::SkippedReason();
        return result;
    }
    // Left as it is and said, rather than converted again on every run without a word.
    const ExistingResults::Mp4Facts there = ExistingResults::ReadMp4(outputs.at(index));
    if (there.state != ExistingResults::Mp4Facts::State::Unreadable)
        return std::nullopt;
    result.reason = ExistingResults::UnreadableReason(outputs.at(index), there.problem);
    return result;
}

void BatchConversion::State::started(int index, const QString& progressPath, std::optional<qint64> duration)
{
    const QMutexLocker locker(&lock);
    for (Running& job : running) {
        if (job.index == index) {
            job = {index, sources.at(index), progressPath, duration};
            return;
        }
    }
    running.push_back({index, sources.at(index), progressPath, duration});
}

void BatchConversion::State::finished(int index, SourceResult result)
{
    {
        const QMutexLocker locker(&lock);
        for (auto job = running.begin(); job != running.end(); ++job) {
            if (job->index != index)
                continue;
            if (job->duration) {
                finishedSourceTime += *job->duration;
                ++finishedWithDuration;
            }
            running.erase(job);
            break;
        }
        totals.count(result.status);
    }
    output.reportLine(ConvertReport::ReportLine(result));
}

StatusLine::Snapshot BatchConversion::State::snapshot()
{
    std::vector<Running> now;
    StatusLine::Snapshot snapshot;
    {
        // A deep copy under the lock: the workers change the list while the line is drawn.
        const QMutexLocker locker(&lock);
        now = running;
        snapshot.finished = totals.finished();
        snapshot.sourceTimeDone = finishedSourceTime;
        snapshot.sourceTimeKnown = finishedSourceTime;
        snapshot.sourcesKnown = finishedWithDuration;
    }
    snapshot.total = int(sources.size());
    snapshot.elapsedMs = clock.elapsed();
    // Sources not started yet, and running ones still in their probe, have no known duration.
    snapshot.sourcesUnknown = int(sources.size()) - snapshot.finished - int(now.size());
    for (const Running& job : now) {
        StatusLine::RunningSource shown{job.source, std::nullopt};
        if (job.duration) {
            const qint64 done =
                job.progressPath.isEmpty() ? 0 : qMin(RunProgress::MicrosecondsDone(job.progressPath), *job.duration);
            shown.percent = ConverterTimes::PercentDone(done, job.duration);
            snapshot.sourceTimeDone += done;
            snapshot.sourceTimeKnown += *job.duration;
            ++snapshot.sourcesKnown;
        } else {
            ++snapshot.sourcesUnknown;
        }
        snapshot.running.append(shown);
    }
    return snapshot;
}

BatchConversion::BatchConversion(const CommandLine::ConvertOptions& options, const ExpandedSources& sources,
                                 TerminalOutput& output)
    : m_state(std::make_unique<State>(options, sources, output))
{}

BatchConversion::~BatchConversion() = default;

void BatchConversion::interrupt()
{
    m_state->setup.requestStop();
    ChildProcess::SignalAll(SIGTERM);
}

void BatchConversion::State::failUntaken(const QString& reason)
{
    for (int index = next.fetch_add(1); index < sources.size(); index = next.fetch_add(1)) {
        SourceResult result;
        result.source = sources.at(index);
        result.reason = reason;
        finished(index, result);
    }
}

std::vector<std::unique_ptr<QThread>> BatchConversion::State::startWorkers(int wanted, QObject* context,
                                                                           const std::function<void()>& onFinished)
{
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < wanted; ++i) {
        std::unique_ptr<QThread> thread(QThread::create([this] { work(); }));
        // Connected before the start, so a worker with nothing left to do is counted too.
        QObject::connect(thread.get(), &QThread::finished, context, onFinished);
        thread->start();
        // A thread the system refused (its process or memory limit) is neither running nor
        // finished, and never will be: the jobs that did start share the sources out.
        if (!thread->isRunning() && !thread->isFinished())
            break;
        threads.push_back(std::move(thread));
    }
    if (threads.empty() && wanted > 0)
        failUntaken(JobLimits::NoThreadReason());
    else if (int(threads.size()) < wanted)
        output.message(QStringLiteral("Only %1 of the %2 jobs could be started; the system refused another thread.")
                           .arg(threads.size())
                           .arg(wanted));
    return threads;
}

ConvertReport::Totals BatchConversion::run()
{
    State& state = *m_state;
    state.clock.start();
    state.prepare();
    const int wanted = int(qMin<qsizetype>(qMax(1, state.options.jobs), state.sources.size()));
    const JobLimits::Fit fit = JobLimits::JobsThatFit(wanted);
    if (fit.jobs == 0 && wanted > 0)
        state.failUntaken(JobLimits::NoJobReason(fit));
    else if (fit.jobs < wanted)
        state.output.message(JobLimits::CutMessage(wanted, fit));

    // The workers' ends reach this thread queued, so none is counted before they all are started.
    QEventLoop loop;
    int running = 0;
    const std::vector<std::unique_ptr<QThread>> threads = state.startWorkers(fit.jobs, &loop, [&] {
        if (--running == 0)
            loop.quit();
    });
    running = int(threads.size());

    const auto tick = [&] {
        if (state.output.showsStatus())
            state.output.status(StatusLine::Text(state.snapshot(), state.output.statusWidth()));
        // A converter that was being started as the interruption came is not yet among those
        // signalled: keep stopping them until every worker is done.
        if (state.setup.stopRequested())
            ChildProcess::SignalAll(SIGTERM);
    };
    QTimer status;
    QObject::connect(&status, &QTimer::timeout, &loop, tick);
    status.start(250);
    tick();
    if (running > 0)
        loop.exec();
    status.stop();
    for (const auto& thread : threads)
        thread->wait();
    // A folder mirrored for a source that then got no MP4 would be an empty folder for nothing.
    state.madeFolders.removeEmpty();

    const QMutexLocker locker(&state.lock);
    ConvertReport::Totals totals = state.totals;
    totals.elapsedMs = state.clock.elapsed();
    totals.interrupted = state.setup.stopRequested();
    totals.dryRun = state.options.dryRun;
    return totals;
}
