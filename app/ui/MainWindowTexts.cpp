// The main window's texts: captions, the list's hint, and what a screen reader says about each
// control. All of them go through tr(), so they are set again when the language changes.
#include "app/ui/MainWindow.h"

#include "app/ConversionRun.h"
#include "app/ListSummaryThread.h"
#include "filelist/ui/FileListView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

namespace {

// Spells the shortcut in the platform's native form, so the text shows the keys as the desktop
// names them.
QString keysText(QKeyCombination keys) { return QKeySequence(keys).toString(QKeySequence::NativeText); }

// A description a screen reader reads after the name, shown as the tool tip too.
void describe(QWidget* widget, const QString& description)
{
    // The same text serves both the screen reader and the tool tip, so the two never tell
    // different things.
    widget->setAccessibleDescription(description);
    widget->setToolTip(description);
}

} // namespace

// Every caption is rebuilt from tr() here, including the ones that depend on state (the quality
// value, the summary line, the run button), so calling it again keeps what each control shows and
// only changes the language.
void MainWindow::retranslateUi()
{
    helpButton->setText(tr("Help"));
    describe(helpButton, tr("Opens the user guide (%1)").arg(keysText(Qt::Key_F1)));

    const QString listHint = tr("Drag and drop files or folders here. Double-click a file to remove it. Point at a file to "
                                "read its full name and how it fared; right-click it to open its folder or play its MP4.");
    // The hint is both the tool tip and the accessible description, with a separate accessible
    // name, like describe() but with the name as well.
    fileListView->setToolTip(listHint);
    fileListView->setAccessibleName(tr("AVI files to convert"));
    fileListView->setAccessibleDescription(listHint);

    addFilesButton->setText(tr("Add AVI File(s)"));
    describe(addFilesButton, tr("Adds AVI files chosen in a file dialog (%1)").arg(keysText(Qt::CTRL | Qt::Key_O)));
    addFolderButton->setText(tr("Add All AVI File(s) In Folder"));
    clearListButton->setText(tr("Clear List"));
    loadSamplesButton->setText(tr("Load Sample/Example Files"));

    qualityFrame->setTitle(tr("MP4 Quality"));
    qualitySlider->setAccessibleName(tr("MP4 quality"));
    describe(qualitySlider,
             tr("Quality of the MP4 files in percent, from 1 to 100: each MP4 gets this share of its source's "
                "bitrate, and so about this share of its size"));
    qualityMinLabel->setText(tr("Min"));
    qualityMaxLabel->setText(tr("Max"));
    // The percentage label is re-rendered from the slider's present value, since its text is built
    // with tr() and the locale's number format.
    showQuality(qualitySlider->value());

    saveOptionFrame->setTitle(tr("Save Option"));
    saveToFolderOption->setText(tr("Save results to this folder:"));
    outputFolderFrame->setAccessibleName(tr("Folder for the results"));
    outputFolderEdit->setAccessibleName(tr("Output folder"));
    outputFolderEdit->setAccessibleDescription(tr("The folder the MP4 files are saved in"));
    // The caption "..." is not translated and says nothing, so the accessible name and tool tip
    // carry its meaning.
    browseOutputFolderButton->setText(QStringLiteral("..."));
    browseOutputFolderButton->setAccessibleName(tr("Choose output folder"));
    browseOutputFolderButton->setToolTip(tr("Choose output folder"));
    saveBesideSourceOption->setText(tr("Save results in folder of original file"));
    skipConvertedCheck->setText(tr("Skip files already converted"));
    describe(skipConvertedCheck, tr("Leaves alone a file whose own complete MP4 is there from an earlier run"));
    trashSourceCheck->setText(tr("Move converted AVI files to the trash"));
    describe(trashSourceCheck,
             tr("Moves each AVI file to the desktop's trash once its MP4 is proven complete; the file "
                "manager's Restore puts it back"));
    filesAtOnceLabel->setText(tr("Files at once:"));
    filesAtOnceSpin->setAccessibleName(tr("Files at once"));
    describe(filesAtOnceSpin, tr("How many files are converted at the same time; 1 converts them one after the other"));

    listSummaryLabel->setAccessibleName(tr("Size of the MP4 files"));
    describe(listSummaryLabel,
             tr("What the MP4 files of the listed files will take, estimated from each file's size and "
                "length and the quality, and the free space where they go. A file whose length cannot "
                "be read counts at its own size."));
    // m_listSummary is null until connectSummaryEvents() creates it, and current() is empty until
    // a first summary arrives; in either case the line keeps its text. Otherwise the last figures
    // are shown again in the new language, with no new reckoning.
    if (m_listSummary && m_listSummary->current())
        showListSummary(*m_listSummary->current());

    showRunButton();
    runProgressBar->setAccessibleName(tr("Conversion progress"));
    // During a run the bar's text shows the run's progress, so the placeholder is set only when no
    // conversion is running.
    if (!conversionRunning())
        setProgressText(tr("Progress Bar"));
}

void MainWindow::showRunButton()
{
    const ConversionRun* run = runInWork();
    // A stopping run is still a run in work, so this case has to be tested before the plain
    // running one.
    if (run && run->stopping()) {
        runButton->setText(tr("Stopping…"));
        describe(runButton, tr("Ends the files in work and removes their unfinished files"));
    } else if (run) {
        runButton->setText(tr("Stop Converting"));
        describe(runButton, tr("Asks whether to stop converting (%1)").arg(keysText(Qt::Key_Escape)));
    } else {
        runButton->setText(tr("Start Converting"));
        describe(runButton, tr("Converts every file in the list to MP4 (%1)").arg(keysText(Qt::CTRL | Qt::Key_Return)));
    }
}

// The whole "%1%" goes through tr(), so a translation can place the percent sign where its
// language puts it.
void MainWindow::showQuality(int value)
{
    //: The quality slider's value in percent
    qualityValueLabel->setText(tr("%1%").arg(QLocale().toString(value)));
}
