// The main window's conversion procedure: it hands the window's parts to convert/.
#include "app/ui/MainWindow.h"

#include "app/ui/DesktopSession.h"
#include "common/Dialogs.h"

#include "convert/ConversionRules.h"
#include "convert/ConversionRun.h"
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

void MainWindow::connectConvertEvents() { connect(runButton, &QPushButton::clicked, this, &MainWindow::onRunButtonClicked); }

void MainWindow::setDesktopSession(DesktopSession* session) { m_desktopSession = session ? session : m_ownDesktopSession.get(); }

void MainWindow::onRunButtonClicked()
{
    if (m_currentRun) {
        askToStop();
        return;
    }
    // Start again on a list that is all done would convert everything again: asked once.
    if (!skipConvertedCheck->isChecked() && m_fileList->everyRowIs(RowState::Kind::Converted)
        && !Dialogs::current().askYesNo(tr("Every file in the list is converted already. Convert them all again?"),
                                        Dialogs::Default::No))
        return;
    WindowChoices choices(*this);
    std::unique_ptr<DesktopSession::AwakeLock> awake;
    // The run converts each listed file once; its news goes to the rows that hold that file,
    // wherever they are dragged meanwhile.
    RunRows runRows(*m_fileList);
    const auto showState = [&](int position, const RowState& state) { runRows.showState(*m_fileList, position, state); };
    const auto started = [&] {
        showRunButton();
        awake = m_desktopSession->keepAwake(tr("Converting videos to MP4"));
        m_fileList->setEveryState({RowState::Kind::Waiting, 0, {}, {}});
    };
    const auto converting = [&](int position, std::optional<int> percent) {
        showState(position, {RowState::Kind::Converting, percent.value_or(0), {}, {}});
    };
    const auto finished = [&](int position, const SourceResult& result) { showState(position, rowStateOf(result)); };
    // Said before the final message: a user looking elsewhere would not see that box, and the
    // system may sleep while it waits. Nothing is left to stop by then either.
    const auto converted = [&](const RunOutcome& outcome) {
        awake.reset();
        endStopping();
        if (!isActiveWindow())
            tellRunEnded(outcome);
    };
    ConversionRun run({runRows, *this, *this, choices, m_conversionRunning, started, converted, converting, finished});
    // Whichever way the run ends, also by an exception, the button starts again and the system
    // may sleep again.
    struct RunEnd {
        MainWindow& form;
        std::unique_ptr<DesktopSession::AwakeLock>& awake;
        ~RunEnd()
        {
            awake.reset();
            form.endStopping();
        }
    } runEnd{*this, awake};
    m_currentRun = &run;
    ++m_runNumber;
    run.run();
}

bool MainWindow::stopRunForEnd(int waitMs) { return !m_currentRun || m_currentRun->stopAndWait(waitMs); }

void MainWindow::endStopping()
{
    if (const auto withdraw = std::exchange(m_withdrawStopQuestion, {}))
        withdraw();
    m_currentRun = nullptr;
    showRunButton();
}

void MainWindow::askToStop()
{
    // One question at a time: Stop or Escape again while it is open, or while the run is ending
    // after a Yes, asks nothing more.
    if (m_withdrawStopQuestion || (m_currentRun && m_currentRun->stopping()))
        return;
    // Some dialogs answer at once, before the question could be withdrawn.
    const auto answered = std::make_shared<bool>(false);
    const QPointer<MainWindow> form(this);
    auto withdraw = Dialogs::current().askYesNoLater(stopQuestion(m_currentRun ? m_currentRun->sourcesInWork() : 0),
                                                     [form, answered, run = m_runNumber](bool yes) {
                                                         *answered = true;
                                                         if (!form)
                                                             return;
                                                         form->m_withdrawStopQuestion = {};
                                                         if (yes && form->m_currentRun && form->m_runNumber == run) {
                                                             form->m_currentRun->stop();
                                                             // The converters take a moment to end and clean up: the button says
                                                             // so at once.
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
    m_desktopSession->notify(
        summary,
        ConversionRules::countsLine(outcome.converted, outcome.partial, outcome.skipped, outcome.notConverted, {}, false));
}
