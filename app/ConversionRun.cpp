/*
 * Checks the window's list and output folder, builds a run request from its choices, plans that
 * request on a thread of its own and then hands the plan to the engine. The engine reports through
 * hooks set up in the constructor; the per-file hooks post their news to this object's thread,
 * where row signals carry 1-based positions and the bar is refreshed. Questions about full file
 * systems are kept one per device and withdrawn on a stop or at the end. Calls go start, then
 * convert once planning has finished, then finish from the engine's ended hook; finish tallies the
 * results, restores the window and shows the summary between converted() and ended().
 */
#include "app/ConversionRun.h"

#include "common/BusyPointer.h"
#include "common/Dialogs.h"
#include "common/Paths.h"
#include "convert/ConversionRules.h"
#include "convert/ProgressDisplay.h"
#include "convert/SourceTrash.h"
#include "filelist/FileRows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <utility>

namespace {

// The workers report on their threads; the window's objects are its thread's, so their news is
// posted there, where it arrives before the run's end does.
template <typename Tell>
void onThreadOf(QObject* receiver, Tell&& tell)
{
    // A queued call runs the lambda later in the receiver's event loop, never on the caller's
    // thread.
    QMetaObject::invokeMethod(receiver, std::forward<Tell>(tell), Qt::QueuedConnection);
}

// The numbers the error dialog names for a failure of the run's own statements.
namespace Steps = StartConvertingSteps;

} // namespace

ConversionRun::ConversionRun(ConversionWindow window, QObject* parent)
    : QObject(parent), m_window(window), m_procedure(Procedure::StartConverting), m_engine(m_setup, [this] {
          // The hooks are built by a lambda called on the spot, so they exist before the engine is
          // constructed with them.
          ConversionEngine::Hooks hooks;
          // Quality is read each time the engine asks, so a change made during the run reaches the
          // files that follow.
          hooks.quality = [this] { return qint32(m_window.choices.quality()); };
          // The engine counts from 0 and the signals from 1: index 0 becomes position 1.
          hooks.started = [this](int index) { onThreadOf(this, [this, index] { Q_EMIT rowStarted(index + 1); }); };
          // A finished file moves the bar at once, not only at the next tick.
          hooks.finished = [this](int index, const SourceResult& result) {
              // The result is captured by value, so the posted call owns its own copy.
              onThreadOf(this, [this, index, result] {
                  Q_EMIT rowFinished(index + 1, result);
                  showProgress();
              });
          };
          hooks.fileSystemFull = [this](FullFileSystems::Device device, const QString& folder) {
              onThreadOf(this, [this, device, folder] { askToFreeSpace(device, folder); });
          };
          hooks.held = [this](int index) { onThreadOf(this, [this, index] { Q_EMIT rowHeld(index + 1); }); };
          hooks.tick = [this] { showProgress(); };
          hooks.ended = [this] { finish(); };
          return hooks;
      }())
{
    m_setup.wantProgress = true;
}

// The planning thread writes m_plan through this, so it must have ended before the object goes.
ConversionRun::~ConversionRun()
{
    if (m_planning)
        m_planning->wait();
}

void ConversionRun::stop()
{
    m_engine.stop();
    withdrawSpaceQuestions();
}

bool ConversionRun::stopAndWait(int waitMs)
{
    m_engine.stop();
    withdrawSpaceQuestions();
    // True when no planning thread was made, or it ended within waitMs; the engine then gets its
    // own waitMs, so the whole call can take up to twice that.
    const bool planned = !m_planning || m_planning->wait(QDeadlineTimer(waitMs));
    return m_engine.stopAndWait(waitMs) && planned;
}

bool ConversionRun::start()
{
    ReportingProcedure& p = m_procedure;
    // An empty list stops the run before started() is emitted.
    if (m_window.rows.rowCount() == 0) {
        p.step(Steps::SayNoFiles,
               [] { Dialogs::current().showMessage(QCoreApplication::translate("ConversionRun", "No files added.")); });
        return false;
    }
    // A missing folder only refuses the run when results are not saved beside the sources: a
    // missing folder with beside-source chosen passes.
    if (!Paths::folderExists(m_window.choices.outputFolderText()) && !m_window.choices.saveBesideSourceChosen()) {
        p.step(Steps::SayFolderMissing, [] {
            Dialogs::current().showMessage(
                QCoreApplication::translate("ConversionRun", "Folder does not exist. Please select another folder."));
        });
        return false;
    }

    Q_EMIT started();
    p.step(Steps::ShowBusyPointer, [&] { m_window.pointer.setMousePointer(Hourglass); });
    RunRequest request;
    request.saveToFolder = m_window.choices.saveToFolderChosen();
    // When both options are chosen, the folder wins.
    request.saveBesideSource = !request.saveToFolder && m_window.choices.saveBesideSourceChosen();
    if (request.saveToFolder)
        request.outputFolder = m_window.choices.outputFolderText();
    request.skipConverted = m_window.choices.skipConverted();
    request.trashSources = m_window.choices.trashSources();
    // Sources are appended in row order, so engine index i is row position i+1.
    for (qint32 position = 1; position <= m_window.rows.rowCount(); ++position)
        request.sources.append(m_window.rows.rowText(position));
    // Proving the MP4s already there reads every one of them: the window answers meanwhile.
    m_planning.reset(QThread::create([this, request] { m_plan = makeRunPlan(request); }));
    // Queued, so convert runs on this object's thread once the planning thread has finished.
    connect(m_planning.get(), &QThread::finished, this, &ConversionRun::convert, Qt::QueuedConnection);
    m_planning->start();
    return true;
}

void ConversionRun::convert()
{
    // Waiting makes sure the thread has fully ended before m_plan is read.
    m_planning->wait();
    ReportingProcedure& p = m_procedure;
    // Without them every source still gets its result, which says why.
    if (m_plan.converterFailure)
        p.report(Steps::LocateConverter, *m_plan.converterFailure);
    if (m_plan.workFolderFailure)
        p.report(Steps::PrepareWorkFolder, *m_plan.workFolderFailure);
    // filesAtOnce is read once, here.
    m_engine.start(m_plan, m_window.choices.filesAtOnce());
}

void ConversionRun::askToFreeSpace(FullFileSystems::Device device, const QString& folder)
{
    // A stop answered for every file system already.
    if (m_engine.stopRequested() || m_spaceQuestions.count(device) > 0)
        return;
    // Some dialogs answer at once, before the question could be withdrawn.
    const auto answered = std::make_shared<bool>(false);
    // If the run is destroyed before the user answers, the callback returns without touching it.
    const QPointer<ConversionRun> run(this);
    const QString question =
        QCoreApplication::translate("ConversionRun",
                                    "The file system of %1 is full. Free some space there and choose Retry: the files that "
                                    "failed for it are converted again and the files waiting for it go on. Stop leaves them "
                                    "unconverted. Files for other places go on meanwhile.")
            .arg(folder);
    auto withdraw = Dialogs::current().askRetryLater(question, [run, answered, device](bool retry) {
        *answered = true;
        if (!run)
            return;
        // Erasing the entry lets a later fill of the same device ask again.
        run->m_spaceQuestions.erase(device);
        if (retry)
            run->m_engine.retryFileSystem(device);
        else
            run->m_engine.leaveFileSystem(device);
    });
    // An answer given inside askRetryLater has already run the callback; storing its withdraw
    // function then would leave an entry that blocks every later question for this device.
    if (!*answered)
        m_spaceQuestions[device] = std::move(withdraw);
}

void ConversionRun::withdrawSpaceQuestions()
{
    // The map is emptied before any withdraw function runs, so an answer callback that erases from
    // m_spaceQuestions meets the empty map, not the one being iterated.
    for (auto& question : std::exchange(m_spaceQuestions, {}))
        question.second();
}

void ConversionRun::showProgress()
{
    const RunProgress::Snapshot snapshot = m_engine.snapshot();
    m_window.bar.setProgressValue(m_barPercent.next(snapshot));
    m_window.bar.setProgressText(RunProgress::barText(snapshot));
    for (const RunProgress::RunningSource& source : snapshot.running) {
        // Only sources with a known percent move their row.
        if (source.percent)
            Q_EMIT rowProgressed(source.index + 1, *source.percent);
    }
}

void ConversionRun::finish()
{
    ReportingProcedure& p = m_procedure;
    withdrawSpaceQuestions();
    // Recorded before the tally, so the outcome and the final message agree on whether the run was
    // stopped.
    m_outcome.stopped = m_engine.stopRequested();
    // The lists keep the rows' order, whichever file finished first.
    m_outcome.tally = RunTally::of(m_engine.results());
    const RunTally& tally = m_outcome.tally;
    p.step(Steps::ShowDefaultPointer, [&] { m_window.pointer.setMousePointer(DefaultPointer); });
    p.step(Steps::ResetBar, [&] { m_window.bar.setProgressValue(0); });
    p.step(Steps::ShowBarCaption,
           [&] { m_window.bar.setProgressText(QCoreApplication::translate("ConversionRun", "Progress Bar")); });
    // Emitted before the summary dialog, which may wait long for the user; ended() follows once it
    // is answered.
    Q_EMIT converted(m_outcome);
    p.step(Steps::ShowSummary, [&] {
        const QString folder = resultsFolder();
        Dialogs::current().showSummary(ConversionRules::finalMessage(tally.unreadableList, tally.failedList, tally.partialList,
                                                                     tally.stoppedList, m_outcome.stopped),
                                       countsLine(folder), folder);
    });
    Q_EMIT ended(m_outcome);
}

// Outputs /a/x.mp4 and /a/y.mp4 give /a; adding /b/z.mp4 gives an empty string. Sources without an
// output are skipped, so a run that made none also gives an empty string.
QString ConversionRun::resultsFolder() const
{
    QString folder;
    for (const SourceResult& result : m_engine.results()) {
        if (result.output.isEmpty())
            continue;
        const QString own = Paths::folderPart(result.output);
        if (!folder.isEmpty() && own != folder)
            return {};
        folder = own;
    }
    return folder;
}

QString ConversionRun::countsLine(const QString& folder) const
{
    const bool anyMp4 = std::any_of(m_engine.results().begin(), m_engine.results().end(),
                                    [](const SourceResult& result) { return !result.output.isEmpty(); });
    // The window never plans: a dry run is the command line's alone.
    const RunTally& tally = m_outcome.tally;
    // The second argument is true only when MP4s were made but went to more than one folder.
    const QString counts = tally.countsLine(folder, anyMp4 && folder.isEmpty());
    const QString trash = SourceTrash::countsText(tally);
    // The trash count is joined with a single space, and only when there is one.
    return trash.isEmpty() ? counts : counts + u' ' + trash;
}
