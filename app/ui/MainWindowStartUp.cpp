// The start-up sequence of the main window: every step is numbered and reported on failure, and
// start-up goes on with the next step.
#include "app/ui/MainWindow.h"

#include "app/ui/AppIcon.h"
#include "app/ui/TwipLayout.h"
#include "app/ui/WindowGeometry.h"
#include "common/AppInfo.h"
#include "common/ErrorReport.h"
#include "common/Paths.h"
#include "common/StoredChoices.h"
#include "filelist/KeptList.h"
#include "filelist/KeptListKeeper.h"
#include "filelist/Samples.h"
#include "filelist/ui/FileListView.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

namespace {

// Read afresh on each call, so the second check below sees whatever the first recording stored.
bool snapshotIsEmpty() { return StoredChoices::Snapshot.storedText().isEmpty(); }

} // namespace

void MainWindow::startUp()
{
    using namespace StartProgramSteps;
    ReportingProcedure procedure(Procedure::StartProgram);

    procedure.step(ApplySkin, [this] { return applySkinIfPresent(); });
    procedure.step(ShowTitleAndIcon, [this] {
        setWindowTitle(AppInfo::productTitle());
        setWindowIcon(applicationIcon());
        QGuiApplication::setApplicationDisplayName(AppInfo::applicationTitle());
    });
    // With no cursor file the step is not run at all; a file that is there but does not load
    // leaves the custom pointer empty.
    if (Paths::fileExists(AppInfo::installFolder() + QStringLiteral("/HAND-M.CUR")))
        procedure.step(LoadHandPointer, [this] { loadHandPointer(); });

    // Recording is tried twice, so a first attempt that stored nothing is repeated at once.
    if (snapshotIsEmpty())
        procedure.step(RecordSamples, [] { return Samples::recordSampleFiles(); });
    if (snapshotIsEmpty())
        procedure.step(RecordSamplesAgain, [] { return Samples::recordSampleFiles(); });

    procedure.step(ShowQuality, [this]() -> Expected<void> {
        const Expected<qint32> quality = StoredChoices::Quality.value();
        if (!quality)
            return quality.failure();
        // A stored value outside the slider's range is reported as a failure and the slider keeps
        // its value, instead of being clamped.
        if (*quality < qualitySlider->minimum() || *quality > qualitySlider->maximum())
            return Failure::invalidPropertyValue();
        // Signals are blocked while the value is set; the label and the slider's procedure then
        // run once directly, and that procedure's result is the step's result.
        const QSignalBlocker quiet(qualitySlider);
        qualitySlider->setValue(*quality);
        showQuality(*quality);
        return onQualitySliderChanged();
    });
    procedure.step(KeepNameColumnWidth, [this] { fileListView->header()->setStretchLastSection(false); });
    procedure.step(SizeNameColumn, [this] { fileListView->header()->resizeSection(0, m_layout->toPixels(7000)); });
    procedure.step(ShowOutputFolder, [this] {
        const QString folder = StoredChoices::OutputFolder.storedText();
        // As with the quality, the edit is filled quietly and its procedure is called once, its
        // result becoming the step's.
        const QSignalBlocker quiet(outputFolderEdit);
        outputFolderEdit->setText(folder);
        return onOutputFolderEdited();
    });
    // A failure to read the stored value is passed on; otherwise setOptionValue sets the option
    // and, for true, runs its click procedure.
    const auto showStoredOption = [this](QRadioButton* option, const StoredChoice<bool>& stored) -> Expected<void> {
        const Expected<bool> chosen = stored.value();
        if (!chosen)
            return chosen.failure();
        return setOptionValue(option, *chosen);
    };
    // These steps capture showStoredOption by reference, so they depend on being run before
    // startUp returns.
    procedure.step(ShowSaveToFolder, [&] { return showStoredOption(saveToFolderOption, StoredChoices::SaveToFolder); });
    procedure.step(ShowSaveBesideSource,
                   [&] { return showStoredOption(saveBesideSourceOption, StoredChoices::SaveBesideSource); });
    // Decided when reached, after both stored options are shown, so it follows the restored
    // choice; only one of the two steps is added.
    if (saveToFolderOption->isChecked())
        procedure.step(EnableFolderChoice, [this] { outputFolderFrame->setEnabled(true); });
    else
        procedure.step(DisableFolderChoice, [this] { outputFolderFrame->setEnabled(false); });
    procedure.step(RestoreKeptList, [this] {
        m_keptList = std::make_unique<KeptListKeeper>(*m_fileList, KeptList::filePath());
        m_keptList->restore();
    });
    procedure.step(RestoreWindowPlace, [this] { WindowGeometry::restore(*this); });
    procedure.step(ShowSkipConverted, [this]() -> Expected<void> {
        const Expected<bool> skip = StoredChoices::SkipConverted.value();
        if (!skip)
            return skip.failure();
        // The checks are set with signals blocked, so no click procedure runs and nothing is
        // stored back; unlike the quality, no procedure is called afterwards.
        const QSignalBlocker quiet(skipConvertedCheck);
        skipConvertedCheck->setChecked(*skip);
        return {};
    });
    procedure.step(ShowTrashSource, [this]() -> Expected<void> {
        const Expected<bool> trash = StoredChoices::TrashSource.value();
        if (!trash)
            return trash.failure();
        const QSignalBlocker quiet(trashSourceCheck);
        trashSourceCheck->setChecked(*trash);
        return {};
    });
    procedure.step(ShowFilesAtOnce, [this]() -> Expected<void> {
        const Expected<qint32> filesAtOnce = StoredChoices::FilesAtOnce.value();
        if (!filesAtOnce)
            return filesAtOnce.failure();
        // Not range-checked here: QSpinBox::setValue clamps a stored value outside the spin's
        // range to its nearest bound.
        const QSignalBlocker quiet(filesAtOnceSpin);
        filesAtOnceSpin->setValue(*filesAtOnce);
        return {};
    });
}

Expected<void> MainWindow::applySkinIfPresent()
{
    // The optional skin is a Qt style sheet; without it the window keeps its plain look.
    QFile skin(AppInfo::installFolder() + QStringLiteral("/x/o.cjs"));
    // A missing skin is not a failure; only a file that exists but cannot be opened is reported,
    // with its name and the error.
    if (!skin.exists())
        return {};
    if (!skin.open(QIODevice::ReadOnly))
        return Failure(Failure::PathFileAccess, skin.fileName() + QStringLiteral(": ") + skin.errorString());
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
    return {};
}

void MainWindow::loadHandPointer()
{
    const QPixmap image(AppInfo::installFolder() + QStringLiteral("/HAND-M.CUR"));
    // The hot spot lies 6 pixels from the left on the image's top row.
    if (!image.isNull())
        m_customPointer = QCursor(image, 6, 0);
}
