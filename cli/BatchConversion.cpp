#include "cli/BatchConversion.h"

#include "cli/StatusLine.h"
#include "cli/TerminalOutput.h"
#include "common/BusyPointer.h"
#include "common/ErrorReport.h"
#include "common/MainPaths.h"
#include "common/UniqueFd.h"
#include "convert/ChildProcess.h"
#include "convert/ConversionRun.h"
#include "convert/ConverterProgress.h"
#include "convert/ProgressDisplay.h"
#include "convert/SourceFiles.h"
#include "filelist/FileRows.h"
#include "filelist/FolderTreeAdd.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The parts of a window that a run over one source works through; nobody looks at them.
class OneRow final : public FileRows {
public:
    explicit OneRow(QString path) : m_path(std::move(path)) {}
    int rowCount() const override { return 1; }
    QString rowText(int position) const override { return position == 1 ? m_path : QString(); }
    void AddFileRow(const QString&) override {}
    bool ListContains(const QString& path) const override { return path == m_path; }

private:
    QString m_path;
};

class UnseenPointer final : public BusyPointer {
public:
    int mousePointer() const override { return m_kind; }
    void setMousePointer(int kind) override { m_kind = kind; }

private:
    int m_kind = DefaultPointer;
};

class CommandLineChoices final : public RunChoices {
public:
    explicit CommandLineChoices(const CommandLine::ConvertOptions& options) : m_options(options) {}
    bool saveToFolderChosen() const override { return m_options.save == CommandLine::SaveChoice::OutputFolder; }
    bool saveBesideSourceChosen() const override { return m_options.save == CommandLine::SaveChoice::BesideSource; }
    QString outputFolderText() const override { return m_options.outputFolder; }
    int quality() const override { return m_options.quality; }

private:
    const CommandLine::ConvertOptions& m_options;
};

class CollectedRows final : public FileRows {
public:
    QStringList paths;
    int rowCount() const override { return int(paths.size()); }
    QString rowText(int position) const override { return paths.value(position - 1); }
    void AddFileRow(const QString& path) override { paths.append(path); }
    bool ListContains(const QString& path) const override { return paths.contains(path); }
};

// How far an encode has come, from the last lines of its progress file.
qint64 microsecondsDone(const QString& progressPath)
{
    const UniqueFd file(::open(Main::NativePath(progressPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0)
        return 0;
    QByteArray tail(qsizetype(qMin<off_t>(info.st_size, 4096)), Qt::Uninitialized);
    const ssize_t got = ::pread(file.get(), tail.data(), size_t(tail.size()), info.st_size - tail.size());
    tail.resize(got > 0 ? qsizetype(got) : 0);
    // A line cut by the start of the tail could read as another key; begin after it.
    if (tail.size() < info.st_size)
        tail.remove(0, tail.indexOf('\n') + 1);
    ConverterProgress progress;
    progress.feed(tail);
    return progress.microsecondsDone();
}

} // namespace

class BatchConversion::State {
public:
    // Report lines name outputs by full path, whatever the folder was called on the command line.
    static CommandLine::ConvertOptions withAbsoluteFolder(CommandLine::ConvertOptions options)
    {
        if (!options.outputFolder.isEmpty())
            options.outputFolder = CommandLine::AbsolutePaths({options.outputFolder}).value(0, options.outputFolder);
        return options;
    }

    State(const CommandLine::ConvertOptions& given, QStringList sources, TerminalOutput& output)
        : options(withAbsoluteFolder(given)), sources(std::move(sources)), output(output)
    {
        for (const QString& source : this->sources)
            guarded.add(source);
    }

    void work()
    {
        for (;;) {
            const int index = next.fetch_add(1);
            if (index >= sources.size() || interrupted)
                return;
            convert(index);
        }
    }

    void convert(int index);
    void started(int index, const QString& progressPath, std::optional<qint64> duration);
    void finished(int index, SourceResult result);
    StatusLine::Snapshot snapshot();

    struct Running {
        QString source;
        QString progressPath;
        std::optional<qint64> duration;
    };

    const CommandLine::ConvertOptions options;
    const QStringList sources;
    TerminalOutput& output;
    SourceFiles guarded;
    std::atomic<int> next{0};
    std::atomic<bool> interrupted{false};
    QElapsedTimer clock;

    QMutex lock; // guards what follows
    QMap<int, Running> running;
    ConvertReport::Totals totals;
    qint64 finishedSourceTime = 0; // summed durations of finished sources that had one
    int finishedWithDuration = 0;
};

namespace {

// Hands what one source's run tells on to the batch.
class JobObserver final : public RunObserver {
public:
    JobObserver(BatchConversion::State& state, int index) : m_state(state), m_index(index) {}
    bool wantsProgress() const override { return m_state.output.showsStatus(); }
    void encodeStarting(const QString&, const QString& progressPath, std::optional<qint64> durationUs) override
    {
        m_state.started(m_index, progressPath, durationUs);
    }
    void sourceFinished(const SourceResult& result) override
    {
        m_told = true;
        m_state.finished(m_index, result);
    }
    bool told() const { return m_told; }

private:
    BatchConversion::State& m_state;
    int m_index;
    bool m_told = false;
};

} // namespace

void BatchConversion::State::convert(int index)
{
    const QString source = sources.at(index);
    started(index, {}, std::nullopt);
    OneRow rows(source);
    UnseenProgress bar;
    UnseenPointer pointer;
    CommandLineChoices choices(options);
    bool runningFlag = false;
    JobObserver observer(*this, index);
    ConversionRun run({rows, bar, pointer, choices, runningFlag, &observer, &guarded});
    run.run();
    // The run refuses to start when the output folder has gone since the command began; the
    // source still gets its line.
    if (!observer.told())
        finished(index,
                 {source,
                  SourceResult::Failed,
                  {},
                  0,
                  QStringLiteral("The output folder ") + options.outputFolder + QStringLiteral(" does not exist.")});
}

void BatchConversion::State::started(int index, const QString& progressPath, std::optional<qint64> duration)
{
    const QMutexLocker locker(&lock);
    running.insert(index, {sources.at(index), progressPath, duration});
}

void BatchConversion::State::finished(int index, SourceResult result)
{
    // A source cut short by an interruption failed for that reason, whatever its converter said
    // as it was stopped.
    if (interrupted && result.outcome != SourceResult::Converted) {
        result.outcome = SourceResult::Failed;
        result.reason = QStringLiteral("Interrupted before it was converted.");
    }
    ConvertReport::Outcome outcome = ConvertReport::Outcome::Failed;
    QString detail = result.reason;
    {
        const QMutexLocker locker(&lock);
        const Running was = running.take(index);
        if (was.duration) {
            finishedSourceTime += *was.duration;
            ++finishedWithDuration;
        }
        switch (result.outcome) {
        case SourceResult::Converted:
            ++totals.converted;
            outcome = ConvertReport::Outcome::Converted;
            detail = QString::number(result.kilobitsPerSecond);
            break;
        case SourceResult::Unreadable:
            ++totals.unreadable;
            outcome = ConvertReport::Outcome::Unreadable;
            break;
        case SourceResult::Failed: ++totals.failed; break;
        }
    }
    output.reportLine(ConvertReport::ReportLine(outcome, result.source, result.output, detail));
}

StatusLine::Snapshot BatchConversion::State::snapshot()
{
    QMap<int, Running> now;
    StatusLine::Snapshot snapshot;
    {
        const QMutexLocker locker(&lock);
        now = running;
        snapshot.finished = totals.converted + totals.unreadable + totals.failed;
        snapshot.sourceTimeDone = finishedSourceTime;
        snapshot.sourceTimeKnown = finishedSourceTime;
        snapshot.sourcesKnown = finishedWithDuration;
    }
    snapshot.total = int(sources.size());
    snapshot.elapsedMs = clock.elapsed();
    // Sources not started yet, and running ones still in their probe, have no known duration.
    snapshot.sourcesUnknown = int(sources.size()) - snapshot.finished - int(now.size());
    for (const Running& job : std::as_const(now)) {
        StatusLine::RunningSource shown{job.source, std::nullopt};
        if (job.duration) {
            const qint64 done = job.progressPath.isEmpty() ? 0 : qMin(microsecondsDone(job.progressPath), *job.duration);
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

BatchConversion::BatchConversion(const CommandLine::ConvertOptions& options, QStringList sources, TerminalOutput& output)
    : m_state(std::make_unique<State>(options, std::move(sources), output))
{}

BatchConversion::~BatchConversion() = default;

void BatchConversion::interrupt()
{
    m_state->interrupted = true;
    ChildProcess::SignalAll(SIGTERM);
}

ConvertReport::Totals BatchConversion::run()
{
    State& state = *m_state;
    state.clock.start();
    const int workers = int(qMin<qsizetype>(qMax(1, state.options.jobs), state.sources.size()));

    QEventLoop loop;
    int running = workers;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back(QThread::create([&state] { state.work(); }));
        QObject::connect(threads.back().get(), &QThread::finished, &loop, [&] {
            if (--running == 0)
                loop.quit();
        });
        threads.back()->start();
    }

    const auto tick = [&] {
        if (state.output.showsStatus())
            state.output.status(StatusLine::Text(state.snapshot(), state.output.statusWidth()));
        // A source between its probe and its encode when the interruption came starts a new
        // converter afterwards: keep stopping them until every worker is done.
        if (state.interrupted)
            ChildProcess::SignalAll(SIGTERM);
    };
    QTimer status;
    QObject::connect(&status, &QTimer::timeout, &loop, tick);
    status.start(250);
    tick();
    if (workers > 0)
        loop.exec();
    status.stop();
    for (const auto& thread : threads)
        thread->wait();

    const QMutexLocker locker(&state.lock);
    ConvertReport::Totals totals = state.totals;
    totals.elapsedMs = state.clock.elapsed();
    totals.interrupted = state.interrupted;
    totals.notStarted = int(state.sources.size()) - totals.converted - totals.unreadable - totals.failed;
    return totals;
}

QStringList ExpandSources(const QStringList& paths)
{
    CollectedRows rows;
    ReportingProcedure procedure(LocationText(QStringLiteral("Main"), QStringLiteral("Convert")));
    for (const QString& path : CommandLine::AbsolutePaths(paths)) {
        struct stat info {};
        if (::stat(Main::NativePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
            AddFolder::AddFolderTreeFiles(path, QStringLiteral("*.avi"), rows, procedure);
        } else {
            // Whatever it is (missing, a FIFO, not a video), it gets its report line with the reason.
            rows.AddFileRow(path);
        }
    }
    return rows.paths;
}
