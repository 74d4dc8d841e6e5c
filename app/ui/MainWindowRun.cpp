// The main window's conversion procedure: it starts the window's run and shows what it tells.
#include "app/ui/MainWindow.h"

#include "app/ui/DesktopSession.h"
#include "common/Dialogs.h"

#include "app/ConversionRun.h"
#include "filelist/FileListModel.h"
#include "filelist/RowState.h"
#include "filelist/RunRows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <atomic>
#include <memory>
#include <utility>

namespace {

// The option controls as the run reads them, at the moment it needs them. The quality is read by
// the threads that convert, so it is kept in step with the slider rather than read off it.
class WindowChoices final : public RunChoices {
public:
    explicit WindowChoices(const MainWindow& form) : m_form(form), m_quality(form.qualitySlider->value())
    {
        m_follow = QObject::connect(form.qualitySlider, &QSlider::valueChanged, [this](int value) { m_quality = value; });
    }
    ~WindowChoices() override { QObject::disconnect(m_follow); }
    bool saveToFolderChosen() const override { return m_form.saveToFolderOption->isChecked(); }
    bool saveBesideSourceChosen() const override { return m_form.saveBesideSourceOption->isChecked(); }
    QString outputFolderText() const override { return m_form.outputFolderEdit->text(); }
    int quality() const override { return m_quality; }
    int filesAtOnce() const override { return m_form.filesAtOnceSpin->value(); }
    bool skipConverted() const override { return m_form.skipConvertedCheck->isChecked(); }
    bool trashSources() const override { return m_form.trashSourceCheck->isChecked(); }

private:
    const MainWindow& m_form;
    std::atomic<int> m_quality;
    QMetaObject::Connection m_follow;
};

// A result as the list shows it beside its file.
RowState rowStateOf(const SourceResult& result)
{
    RowState state;
    state.output = result.output;
    state.reason = result.reason;
    state.sourceInTrash = result.trash == SourceResult::Trash::Moved;
    if (result.trash == SourceResult::Trash::Stayed) {
        const QString stays = MainWindow::tr("The AVI file stays where it is. %1").arg(result.trashReason);
        state.reason = state.reason.isEmpty() ? stays : state.reason + u'\n' + stays;
    }
    switch (result.status) {
    case SourceResult::Status::Converted: state.kind = RowState::Kind::Converted; break;
    case SourceResult::Status::Partial: state.kind = RowState::Kind::Partial; break;
    case SourceResult::Status::Unreadable: state.kind = RowState::Kind::Unreadable; break;
    case SourceResult::Status::Failed: state.kind = RowState::Kind::Failed; break;
    case SourceResult::Status::Skipped: state.kind = RowState::Kind::Skipped; break;
    case SourceResult::Status::Stopped: state.kind = RowState::Kind::Stopped; break;
    case SourceResult::Status::Planned: state.kind = RowState::Kind::Waiting; break;
    }
    return state;
}

} // namespace

// What a run of the window holds while it goes on: the rows it converts, the choices as it reads
// them, the system kept awake, and the run itself.
struct MainWindow::RunParts {
    explicit RunParts(MainWindow& form) : rows(*form.m_fileList), choices(form), run({rows, form, form, choices}) {}
    // The run converts each listed file once; its news goes to the rows that hold that file,
    // wherever they are dragged meanwhile.
    RunRows rows;
    WindowChoices choices;
    std::unique_ptr<DesktopSession::AwakeLock> awake;
    ConversionRun run;
    // Until the run has converted what it could: what a stop would still cut short.
    bool converting = true;
};

void MainWindow::RunPartsDelete::operator()(RunParts* parts) const { delete parts; }

void MainWindow::connectConvertEvents() { connect(runButton, &QPushButton::clicked, this, &MainWindow::onRunButtonClicked); }

void MainWindow::setDesktopSession(DesktopSession* session) { m_desktopSession = session ? session : m_ownDesktopSession.get(); }

ConversionRun* MainWindow::runInWork() const { return m_run && m_run->converting ? &m_run->run : nullptr; }

void MainWindow::onRunButtonClicked()
{
    // During a run the button asks to stop it; while its final message waits, it does nothing.
    if (m_run) {
        if (runInWork())
            askToStop();
        return;
    }
    // Start again on a list that is all done would convert everything again: asked once.
    if (!skipConvertedCheck->isChecked() && m_fileList->everyRowIs(RowState::Kind::Converted)
        && !Dialogs::current().askYesNo(tr("Every file in the list is converted already. Convert them all again?"),
                                        Dialogs::Default::No))
        return;
    if (!spaceAllowsStart())
        return;
    m_run.reset(new RunParts(*this));
    ConversionRun& run = m_run->run;
    connect(&run, &ConversionRun::started, this, [this] {
        showRunButton();
        m_run->awake = m_desktopSession->keepAwake(tr("Converting videos to MP4"));
        m_fileList->setEveryState({RowState::Kind::Waiting, 0, {}, {}});
    });
    connect(&run, &ConversionRun::rowStarted, this, [this](int position) {
        showRowState(position, {RowState::Kind::Converting, 0, {}, {}});
    });
    connect(&run, &ConversionRun::rowProgressed, this, [this](int position, int percent) {
        showRowState(position, {RowState::Kind::Converting, percent, {}, {}});
    });
    connect(&run, &ConversionRun::rowHeld, this, [this](int position) {
        showRowState(position, {RowState::Kind::Waiting, 0, {}, {}});
    });
    connect(&run, &ConversionRun::rowFinished, this,
            [this](int position, const SourceResult& result) { showRowState(position, rowStateOf(result)); });
    // Said before the final message: a user looking elsewhere would not see that box, and the
    // system may sleep while it waits. Nothing is left to stop by then either.
    connect(&run, &ConversionRun::converted, this, [this](const RunOutcome& outcome) {
        endStopping();
        if (!isActiveWindow())
            tellRunEnded(outcome);
    });
    connect(&run, &ConversionRun::ended, this, [this] { endRun(); });
    if (!run.start())
        m_run.reset();
}

void MainWindow::showRowState(int position, const RowState& state)
{
    if (m_run)
        m_run->rows.showState(*m_fileList, position, state);
}

bool MainWindow::stopRunForEnd(int waitMs) { return !m_run || m_run->run.stopAndWait(waitMs); }

void MainWindow::endStopping()
{
    if (const auto withdraw = std::exchange(m_withdrawStopQuestion, {}))
        withdraw();
    if (m_run) {
        m_run->awake.reset();
        m_run->converting = false;
    }
    showRunButton();
}

void MainWindow::endRun()
{
    endStopping();
    // The MP4s written took their space.
    refreshListSummary();
    // The run is still telling its end: it goes once that is done.
    m_endedRun = std::move(m_run);
    QMetaObject::invokeMethod(
        this, [this] { m_endedRun.reset(); }, Qt::QueuedConnection);
}

void MainWindow::askToStop()
{
    ConversionRun* run = runInWork();
    // One question at a time: Stop or Escape again while it is open, or while the run is ending
    // after a Yes, asks nothing more.
    if (!run || m_withdrawStopQuestion || run->stopping())
        return;
    // Some dialogs answer at once, before the question could be withdrawn.
    const auto answered = std::make_shared<bool>(false);
    const QPointer<MainWindow> form(this);
    // The question goes when its run has converted what it could, so an answer is about this run.
    auto withdraw = Dialogs::current().askYesNoLater(stopQuestion(run->sourcesInWork()), [form, answered, run](bool yes) {
        *answered = true;
        if (!form)
            return;
        form->m_withdrawStopQuestion = {};
        if (yes && form->runInWork() == run) {
            run->stop();
            // The converters take a moment to end and clean up: the button says so at once.
            form->showRunButton();
        }
    });
    if (!*answered)
        m_withdrawStopQuestion = std::move(withdraw);
}

QString MainWindow::stopQuestion(int inWork)
{
    if (inWork == 0)
        return tr("Stop converting? The MP4s finished so far stay.");
    if (inWork == 1)
        return tr("Stop converting? The file in work gets no MP4; the MP4s finished so far stay.");
    return tr("Stop converting? The %1 files in work get no MP4; the MP4s finished so far stay.").arg(QLocale().toString(inWork));
}

void MainWindow::tellRunEnded(const RunOutcome& outcome)
{
    const QString summary = outcome.stopped ? tr("Conversion stopped") : tr("Conversion done");
    // The final message's counts, the skipped files included; where the files are, the box says.
    m_desktopSession->notify(summary, outcome.tally.countsLine());
}
