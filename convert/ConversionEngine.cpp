#include "convert/ConversionEngine.h"

#include "convert/ConverterProgress.h"
#include "convert/JobLimits.h"
#include "convert/SourceConverter.h"
#include "convert/SourceTrash.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>

ConversionEngine::ConversionEngine(ConversionSetup& setup, Hooks hooks)
    : m_setup(setup), m_hooks(std::move(hooks)), m_full(bool(m_hooks.fileSystemFull))
{}

ConversionEngine::~ConversionEngine()
{
    // Only reached during a run at the program's end, or by an exception: no worker may outlive
    // what it works on.
    if (m_threads.empty())
        return;
    stop();
    for (const auto& thread : m_threads)
        thread->wait();
}

void ConversionEngine::stop()
{
    m_setup.requestStop();
    m_converters.stopAll();
    // Sources held for an answer about a full file system wait no more.
    m_full.stop();
}

bool ConversionEngine::stopAndWait(int waitMs)
{
    stop();
    const QDeadlineTimer deadline(waitMs);
    bool ended = true;
    for (const auto& thread : m_threads)
        ended = thread->wait(deadline) && ended;
    return ended;
}

void ConversionEngine::work()
{
    int index = 0;
    // A failure this worker meets goes where the caller wants it, else to the error dialog, which
    // the window shows from its own thread.
    const auto failed = [&](const StepFailure& failure) {
        if (m_hooks.failed)
            m_hooks.failed(index, failure);
        else
            showErrorDialog(failure);
    };
    ConverterWait wait(&m_converters);
    SourceConverter converter(m_setup, wait, failed);
    converter.setPlanOnly(m_planOnly);
    converter.setEncodeStarting(
        [&](const QString& progressPath, std::optional<qint64> durationUs) { begin(index, progressPath, durationUs); });
    if (m_hooks.prepareOutput)
        converter.setOutputPreparing([&](const QString& outputPath) { return m_hooks.prepareOutput(index, outputPath); });
    if (m_hooks.checkOutput)
        converter.setOutputChecking([&](const QString& outputPath) { return m_hooks.checkOutput(index, outputPath); });
    const std::function<qint32()> quality = m_hooks.quality ? m_hooks.quality : [] { return qint32(100); };
    const auto fresh = [this]() -> std::optional<int> {
        const int next = m_next.fetch_add(1);
        return next < m_sources.size() ? std::optional<int>(next) : std::nullopt;
    };
    // After a stop every source left still gets its result: its converter starts nothing.
    while (const std::optional<FullFileSystems::Taken> taken = m_full.next(fresh)) {
        index = taken->index;
        // A source held for a full file system that was given up ends as it was decided then.
        if (taken->result) {
            finish(index, *taken->result);
            continue;
        }
        if (m_hooks.started)
            m_hooks.started(index);
        if (std::optional<SourceResult> alone = m_leftAlone ? m_leftAlone(index) : std::nullopt) {
            finish(index, settled(std::move(*alone)));
            continue;
        }
        if (std::optional<SourceResult> result = convertUnlessFull(index, converter, quality))
            finish(index, settled(std::move(*result)));
    }
}

std::optional<SourceResult> ConversionEngine::convertUnlessFull(int index, SourceConverter& converter,
                                                                const std::function<qint32()>& quality)
{
    const QString& source = m_sources.at(index);
    const QString& output = m_outputs.at(index);
    // A dry run writes nothing, so it meets no full file system.
    const std::optional<FullFileSystems::Device> device = m_planOnly ? std::nullopt : m_full.deviceOf(output);
    int round = 0;
    if (device) {
        switch (m_full.admit(index, *device, source, output, &round)) {
        case FullFileSystems::Admission::Start: break;
        case FullFileSystems::Admission::GivenUp: return FullFileSystems::notStarted(source, output);
        case FullFileSystems::Admission::Held: setAside(index); return std::nullopt;
        }
    }
    begin(index, {}, std::nullopt);
    SourceResult result = converter.convert(source, output, quality);
    if (device && result.status == SourceResult::Status::Failed && result.fileSystemFull
        && m_full.failedFull(index, *device, round, output, result, m_hooks.fileSystemFull)) {
        setAside(index);
        return std::nullopt;
    }
    return result;
}

void ConversionEngine::setAside(int index)
{
    {
        const QMutexLocker locker(&m_lock);
        const auto job = std::find_if(m_running.begin(), m_running.end(), [index](const Running& r) { return r.index == index; });
        if (job != m_running.end())
            m_running.erase(job);
    }
    if (m_hooks.held)
        m_hooks.held(index);
}

void ConversionEngine::begin(int index, const QString& progressPath, std::optional<qint64> durationUs)
{
    const QMutexLocker locker(&m_lock);
    for (Running& job : m_running) {
        if (job.index == index) {
            job = {index, progressPath, durationUs};
            return;
        }
    }
    m_running.push_back({index, progressPath, durationUs});
}

void ConversionEngine::finish(int index, SourceResult result)
{
    {
        const QMutexLocker locker(&m_lock);
        for (auto job = m_running.begin(); job != m_running.end(); ++job) {
            if (job->index != index)
                continue;
            if (job->durationUs) {
                m_finishedSourceTime += *job->durationUs;
                ++m_finishedWithDuration;
            }
            m_running.erase(job);
            break;
        }
        ++m_finished;
        m_results[size_t(index)] = result;
    }
    if (m_hooks.finished)
        m_hooks.finished(index, result);
}

SourceResult ConversionEngine::settled(SourceResult result) const
{
    if (m_trashSources && m_planOnly)
        SourceTrash::plan(result);
    else if (m_trashSources)
        SourceTrash::dispose(result);
    return result;
}

void ConversionEngine::failUntaken(const QString& reason)
{
    for (int index = m_next.fetch_add(1); index < m_sources.size(); index = m_next.fetch_add(1)) {
        SourceResult result;
        result.source = m_sources.at(index);
        result.reason = reason;
        finish(index, result);
    }
}

int ConversionEngine::startWorkers(int wanted)
{
    for (int i = 0; i < wanted; ++i) {
        std::unique_ptr<QThread> thread(QThread::create([this] { work(); }));
        // Connected before the start, so a worker with nothing left to do is counted too; its end
        // reaches the starting thread queued, after the news its worker posted there.
        QObject::connect(
            thread.get(), &QThread::finished, &m_events, [this] { workerEnded(); }, Qt::QueuedConnection);
        thread->start();
        // A thread the system refused (its process or memory limit) is neither running nor
        // finished, and never will be: the jobs that did start share the sources out.
        if (!thread->isRunning() && !thread->isFinished())
            break;
        m_threads.push_back(std::move(thread));
    }
    const int started = int(m_threads.size());
    if (started == 0 && wanted > 0)
        failUntaken(JobLimits::noThreadReason());
    else if (started < wanted && m_runMessage)
        m_runMessage(QCoreApplication::translate("ConversionEngine",
                                                 "Only %1 of the %2 jobs could be started; the system refused another thread.")
                         .arg(started)
                         .arg(wanted));
    return started;
}

void ConversionEngine::start(const RunPlan& plan, int jobs)
{
    m_setup.converter = plan.converter;
    m_setup.workFolder = plan.workFolder;
    m_setup.reportsInMemory = plan.reportsInMemory;
    m_trashSources = plan.trashSources;
    for (const QString& source : plan.sources)
        m_setup.sources.add(source);
    if (plan.skipConverted)
        m_leftAlone = [plan](int index) { return plan.leftAlone(index); };
    start(plan.sources, plan.outputs, jobs);
}

void ConversionEngine::start(QStringList sources, QStringList outputs, int jobs)
{
    // The time left is reckoned from here: the plan before the start converted nothing.
    m_clock.start();
    m_sources = std::move(sources);
    m_outputs = std::move(outputs);
    m_results.assign(size_t(m_sources.size()), SourceResult());
    m_declared = std::make_unique<DeclaredLengths>(m_sources);
    const int wanted = int(qMin<qsizetype>(qMax(1, jobs), m_sources.size()));
    // A stop that came before the run reaches the converters its workers may yet start.
    if (m_setup.stopRequested())
        m_converters.stopAll();
    const JobLimits::Fit fit = JobLimits::jobsThatFit(wanted);
    if (fit.jobs == 0 && wanted > 0)
        failUntaken(JobLimits::noJobReason(fit));
    else if (fit.jobs < wanted && m_runMessage)
        m_runMessage(JobLimits::cutMessage(wanted, fit));

    m_workersLeft = startWorkers(fit.jobs);
    // Started after the workers, so that a thread too many for the system costs only the estimate.
    m_declared->start([this] { return m_setup.stopRequested(); });
    if (m_hooks.tick) {
        QObject::connect(&m_ticks, &QTimer::timeout, &m_events, m_hooks.tick);
        m_ticks.start(250);
        m_hooks.tick();
    }
    // A run without a worker has ended already; its caller hears so from its events as from any run.
    if (m_workersLeft == 0) {
        m_endPending = true;
        QMetaObject::invokeMethod(
            &m_events, [this] { end(); }, Qt::QueuedConnection);
    }
}

void ConversionEngine::workerEnded()
{
    if (--m_workersLeft == 0)
        end();
}

void ConversionEngine::end()
{
    m_endPending = false;
    m_ticks.stop();
    for (const auto& thread : m_threads)
        thread->wait();
    m_threads.clear();
    m_declared->wait();
    if (m_hooks.ended)
        m_hooks.ended();
}

qint64 ConversionEngine::doneOf(const Running& job) const
{
    if (!job.durationUs || job.progressPath.isEmpty())
        return 0;
    return qMin(RunProgress::microsecondsDone(job.progressPath), *job.durationUs);
}

RunProgress::Snapshot ConversionEngine::snapshot() const
{
    std::vector<Running> now;
    RunProgress::Snapshot snapshot;
    {
        // A copy under the lock: the workers change the list while it is read.
        const QMutexLocker locker(&m_lock);
        now = m_running;
        snapshot.finished = m_finished;
        snapshot.sourceTimeDone = m_finishedSourceTime;
        snapshot.sourceTimeKnown = m_finishedSourceTime;
        snapshot.sourcesKnown = m_finishedWithDuration;
        snapshot.finishedUnknown = m_finished - m_finishedWithDuration;
    }
    snapshot.total = int(m_sources.size());
    snapshot.elapsedMs = m_clock.isValid() ? m_clock.elapsed() : 0;
    // Sources not taken up yet count with the length their headers declare, running ones with
    // the converter's figure once their probe has told it; the rest are not known.
    const int next = qMin(m_next.load(), snapshot.total);
    const DeclaredLengths::Sum ahead = m_declared ? m_declared->from(next) : DeclaredLengths::Sum();
    snapshot.sourceTimeKnown += ahead.microseconds;
    snapshot.sourcesKnown += ahead.sources;
    snapshot.sourcesUnknown = snapshot.total - snapshot.finished - int(now.size()) - ahead.sources;
    for (const Running& job : now) {
        RunProgress::RunningSource shown{m_sources.at(job.index), std::nullopt, job.index};
        if (job.durationUs) {
            const qint64 done = doneOf(job);
            shown.percent = ConverterTimes::percentDone(done, job.durationUs);
            snapshot.sourceTimeDone += done;
            snapshot.sourceTimeKnown += *job.durationUs;
            ++snapshot.sourcesKnown;
        } else if (const std::optional<qint64> declared = m_declared->of(job.index)) {
            snapshot.sourceTimeKnown += *declared;
            ++snapshot.sourcesKnown;
        } else {
            ++snapshot.sourcesUnknown;
        }
        snapshot.running.append(shown);
    }
    return snapshot;
}
