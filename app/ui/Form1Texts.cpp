// The main window's texts: captions, the list's hint, and what a screen reader says about each
// control. All of them go through tr(), so they are set again when the language changes.
#include "app/ui/Form1.h"

#include "convert/ConversionRun.h"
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

// Writes the key combination the way the platform shows it, such as "Ctrl+O" on Windows.
QString keysText(QKeyCombination keys) { return QKeySequence(keys).toString(QKeySequence::NativeText); }

// A description a screen reader reads after the name, shown as the tool tip too.
void describe(QWidget* widget, const QString& description)
{
    widget->setAccessibleDescription(description);
    widget->setToolTip(description);
}

} // namespace

// Sets every caption and accessible text from tr(), ending with the run button and the progress
// bar, whose texts depend on whether a run is going.
void Form1::retranslateUi()
{
    PushButton4->setText(tr("Help"));
    describe(PushButton4, tr("Opens the user guide (%1)").arg(keysText(Qt::Key_F1)));

    // One hint serves as both the tool tip and the accessible description, so sighted and
    // screen-reader users read the same text.
    const QString listHint = tr("Drag and drop files or folders here. Double-click a file to remove it. Point at a file to "
                                "read its full name and how it fared; right-click it to open its folder or play its MP4.");
    ListView1->setToolTip(listHint);
    ListView1->setAccessibleName(tr("AVI files to convert"));
    ListView1->setAccessibleDescription(listHint);

    PushButton1->setText(tr("Add AVI File(s)"));
    // The key name fills %1 at run time, so translations keep the placeholder and the key shows as
    // the platform writes it.
    describe(PushButton1, tr("Adds AVI files chosen in a file dialog (%1)").arg(keysText(Qt::CTRL | Qt::Key_O)));
    PushButton3->setText(tr("Add All AVI File(s) In Folder"));
    PushButton7->setText(tr("Clear List"));
    PushButton8->setText(tr("Load Sample/Example Files"));

    Frame1->setTitle(tr("MP4 Quality"));
    Slider1->setAccessibleName(tr("MP4 quality"));
    Slider1->setAccessibleDescription(tr("Quality of the MP4 files in percent, from 1 to 100"));
    Label2->setText(tr("Min"));
    Label1->setText(tr("Max"));
    // The quality is written again so that its digits follow the new language's locale.
    showQuality(Slider1->value());

    Frame3->setTitle(tr("Save Option"));
    Option1->setText(tr("Save results to this folder:"));
    Frame2->setAccessibleName(tr("Folder for the results"));
    Text1->setAccessibleName(tr("Output folder"));
    Text1->setAccessibleDescription(tr("The folder the MP4 files are saved in"));
    // The caption is not translated; the accessible name and the tool tip carry what the button
    // does.
    PushButton5->setText(QStringLiteral("..."));
    PushButton5->setAccessibleName(tr("Choose output folder"));
    PushButton5->setToolTip(tr("Choose output folder"));
    Option2->setText(tr("Save results in folder of original file"));
    CheckBox1->setText(tr("Skip files already converted"));
    describe(CheckBox1, tr("Leaves alone a file whose own complete MP4 is there from an earlier run"));
    Label4->setText(tr("Files at once:"));
    SpinBox1->setAccessibleName(tr("Files at once"));
    describe(SpinBox1, tr("How many files are converted at the same time; 1 converts them one after the other"));

    showRunButton();
    ProgressBar1->setAccessibleName(tr("Conversion progress"));
    // During a run the bar's text belongs to the run and is left alone; between runs it gets its
    // placeholder caption.
    if (!m_conversionRunning)
        setProgressText(tr("Progress Bar"));
}

void Form1::showRunButton()
{
    // Stopping is checked first because a run that is stopping is still the current run; with no
    // run, the button offers to start one.
    if (m_currentRun && m_currentRun->stopping()) {
        PushButton2->setText(tr("Stopping…"));
        describe(PushButton2, tr("Ends the files in work and removes their unfinished files"));
    } else if (m_currentRun) {
        PushButton2->setText(tr("Stop Converting"));
        describe(PushButton2, tr("Asks whether to stop converting (%1)").arg(keysText(Qt::Key_Escape)));
    } else {
        PushButton2->setText(tr("Start Converting"));
        describe(PushButton2, tr("Converts every file in the list to MP4 (%1)").arg(keysText(Qt::CTRL | Qt::Key_Return)));
    }
}

// The number is formatted by the default locale and the percent sign sits in the translated text,
// so a language can place it; in English, 85 shows as "85%".
void Form1::showQuality(int value)
{
    //: The quality slider's value in percent
    Label3->setText(tr("%1%").arg(QLocale().toString(value)));
}
