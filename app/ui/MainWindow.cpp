#include "app/ui/MainWindow.h"

#include "app/ConversionRun.h"
#include "app/Help.h"
#include "app/OutputOptions.h"
#include "app/ui/DesktopSession.h"
#include "app/ui/LiteralProgressBar.h"
#include "app/ui/PointerRules.h"
#include "app/ui/TwipLayout.h"
#include "app/ui/WindowGeometry.h"
#include "common/AppInfo.h"
#include "common/ErrorReport.h"
#include "common/StoredChoices.h"
#include "common/ui/ReadableColours.h"
#include "filelist/FileListModel.h"
#include "filelist/KeptListKeeper.h"
#include "filelist/ui/FileListView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Qt takes a top-level QWidget for a client area, so a screen reader would not announce the
// main window as a window: it gets the window's role.
QAccessibleInterface* mainWindowAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("MainWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent),
      m_fileList(new FileListModel(this)),
      m_ownDesktopSession(std::make_unique<DBusDesktopSession>()),
      m_desktopSession(m_ownDesktopSession.get())
{
    static const bool windowRoleInstalled = [] {
        QAccessible::installFactory(mainWindowAccessible);
        return true;
    }();
    Q_UNUSED(windowRoleInstalled);
    // Only the family is set: the size follows the desktop's font, and the layout grows with it.
    setFont(QFont(QStringLiteral("Arial")));
    applyPlainLook();
    setAutoFillBackground(true);
    createControls();
    retranslateUi();
    placeControls();
    connectEvents();
    addShortcuts();
    setUpPointerRules();
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls()
{
    // The controls lie on one page that fills the window, and scrolls inside it only where the
    // screen is too small for even the shortest list (a large font on a small screen).
    m_scroller = new QScrollArea(this);
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setFocusPolicy(Qt::NoFocus);
    m_scroller->setWidgetResizable(true);
    m_scroller->viewport()->setAutoFillBackground(false);
    m_page = new QWidget;
    m_page->setAutoFillBackground(false);
    m_scroller->setWidget(m_page);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSizeConstraint(QLayout::SetNoConstraint); // the layout of the page sets the window's smallest size
    fill->addWidget(m_scroller);

    // Every caption is set by retranslateUi(), in the user's language.
    helpButton = new QPushButton(m_page);
    fileListView = new FileListView(m_page);
    fileListView->setModel(m_fileList);
    QFont boldList; // bold at the window's family and size, so a larger desktop font reaches the list too
    boldList.setBold(true);
    fileListView->setFont(boldList);
    addFilesButton = new QPushButton(m_page);
    addFolderButton = new QPushButton(m_page);
    clearListButton = new QPushButton(m_page);
    loadSamplesButton = new QPushButton(m_page);

    qualityFrame = new QGroupBox(m_page);
    qualitySlider = new QSlider(Qt::Horizontal, qualityFrame);
    qualitySlider->setRange(1, 100);
    qualitySlider->setSingleStep(1);
    qualitySlider->setPageStep(5);
    qualitySlider->setTickPosition(QSlider::TicksBelow);
    qualitySlider->setTickInterval(5);
    qualitySlider->setValue(100);
    qualityMinLabel = new QLabel(qualityFrame);
    qualityMaxLabel = new QLabel(qualityFrame);
    qualityValueLabel = new QLabel(qualityFrame);
    qualityValueLabel->setAlignment(Qt::AlignCenter);

    saveOptionFrame = new QGroupBox(m_page);
    saveToFolderOption = new QRadioButton(saveOptionFrame);
    outputFolderFrame = new QGroupBox(saveOptionFrame);
    outputFolderEdit = new QLineEdit(outputFolderFrame);
    browseOutputFolderButton = new QPushButton(outputFolderFrame);
    saveBesideSourceOption = new QRadioButton(saveOptionFrame);
    skipConvertedCheck = new QCheckBox(saveOptionFrame);
    trashSourceCheck = new QCheckBox(saveOptionFrame);
    filesAtOnceLabel = new QLabel(saveOptionFrame);
    filesAtOnceSpin = new QSpinBox(saveOptionFrame);
    filesAtOnceSpin->setRange(1, 64);
    filesAtOnceLabel->setBuddy(filesAtOnceSpin);
    m_saveOptions = new QButtonGroup(this);
    m_saveOptions->addButton(saveToFolderOption);
    m_saveOptions->addButton(saveBesideSourceOption);
    saveToFolderOption->setChecked(true);

    runButton = new QPushButton(m_page);
    listSummaryLabel = new QLabel(m_page);
    runProgressBar = new LiteralProgressBar(m_page);
    runProgressBar->setRange(0, 100);
    runProgressBar->setTextVisible(true);
    runProgressBar->setAlignment(Qt::AlignCenter);
    setProgressValue(0);
}

void MainWindow::placeControls()
{
    // The list takes the room the window has beyond its designed size; what lies below it moves
    // down, and the controls across the window widen with it.
    using Follow = TwipLayout::Follow;
    constexpr Follow across{0, 0, 1, 0};
    constexpr Follow atRightEnd{1, 0, 1, 0};
    constexpr Follow inMiddle{0.5, 0, 0.5, 0};
    constexpr Follow belowAcross{0, 1, 1, 1};
    constexpr Follow belowLeftHalf{0, 1, 0.5, 1};
    constexpr Follow belowRightHalf{0.5, 1, 1, 1};
    m_layout = std::make_unique<TwipLayout>(*this, *m_page, 8040, 8970);
    m_layout->place(helpButton, 120, 120, 7800, 405, across);
    m_layout->place(fileListView, 120, 630, 7800, 2535, {0, 0, 1, 1});
    m_layout->place(addFilesButton, 120, 3250, 3840, 405, belowLeftHalf);
    m_layout->place(addFolderButton, 4080, 3250, 3840, 405, belowRightHalf);
    m_layout->place(clearListButton, 120, 3760, 3840, 405, belowLeftHalf);
    m_layout->place(loadSamplesButton, 4080, 3760, 3840, 405, belowRightHalf);
    m_layout->place(listSummaryLabel, 120, 4230, 7800, 255, belowAcross);
    m_layout->place(qualityFrame, 120, 4560, 7800, 1050, belowAcross);
    m_layout->place(qualitySlider, 120, 300, 7575, 330, across);
    m_layout->place(qualityMinLabel, 120, 720, 495, 195);
    m_layout->place(qualityMaxLabel, 7200, 675, 495, 195, atRightEnd);
    m_layout->place(qualityValueLabel, 3300, 690, 1200, 225, inMiddle);
    m_layout->place(saveOptionFrame, 120, 5670, 7800, 2145, belowAcross);
    m_layout->place(saveToFolderOption, 240, 300, 3615, 255);
    m_layout->place(outputFolderFrame, 480, 510, 6840, 810, across);
    m_layout->place(outputFolderEdit, 240, 300, 5670, 345, across);
    m_layout->place(browseOutputFolderButton, 6000, 300, 600, 345, atRightEnd);
    m_layout->place(saveBesideSourceOption, 240, 1410, 3615, 255);
    m_layout->place(skipConvertedCheck, 4080, 300, 3600, 255, atRightEnd);
    m_layout->place(filesAtOnceLabel, 4080, 1410, 2400, 255, atRightEnd);
    m_layout->place(filesAtOnceSpin, 6600, 1365, 1080, 345, atRightEnd);
    m_layout->place(trashSourceCheck, 240, 1740, 7440, 255);
    m_layout->place(runButton, 120, 7930, 7800, 405, belowAcross);
    m_layout->place(runProgressBar, 120, 8450, 7800, 405, belowAcross);
    // On a screen too small for the designed height the list gives up height first, down to a
    // few rows.
    m_layout->setYielding(fileListView, [this] { return fileListView->heightForRows(kFewestListRows); });
    m_layout->apply();
}

void MainWindow::connectEvents()
{
    // Procedures without a handler of their own report a failure (an unwritable settings file)
    // instead of letting it escape into the event loop.
    connect(saveToFolderOption, &QRadioButton::clicked, this,
            [this] { runUnguarded(Procedure::ChooseSaveToFolder, [this] { return onSaveToFolderOptionClicked(); }); });
    connect(saveBesideSourceOption, &QRadioButton::clicked, this,
            [this] { runUnguarded(Procedure::ChooseSaveBesideSource, [this] { return onSaveBesideSourceOptionClicked(); }); });
    connect(outputFolderEdit, &QLineEdit::textChanged, this,
            [this] { runUnguarded(Procedure::TypeOutputFolder, [this] { return onOutputFolderEdited(); }); });
    connect(qualitySlider, &QSlider::valueChanged, this,
            [this] { runUnguarded(Procedure::MoveQualitySlider, [this] { return onQualitySliderChanged(); }); });
    connect(qualitySlider, &QSlider::valueChanged, this, &MainWindow::showQuality);
    connect(skipConvertedCheck, &QCheckBox::clicked, this,
            [this] { runUnguarded(Procedure::ChooseSkipConverted, [this] { return onSkipConvertedCheckClicked(); }); });
    connect(trashSourceCheck, &QCheckBox::clicked, this,
            [this] { runUnguarded(Procedure::ChooseTrashSource, [this] { return onTrashSourceCheckClicked(); }); });
    connect(filesAtOnceSpin, &QSpinBox::valueChanged, this,
            [this] { runUnguarded(Procedure::ChooseFilesAtOnce, [this] { return onFilesAtOnceSpinChanged(); }); });
    connect(helpButton, &QPushButton::clicked, this, &MainWindow::onHelpButtonClicked);
    connect(browseOutputFolderButton, &QPushButton::clicked, this, &MainWindow::onBrowseOutputFolderButtonClicked);
    connectFileListEvents();
    connectConvertEvents();
    connectSummaryEvents();
}

void MainWindow::addShortcuts()
{
    // Each shortcut presses its button, so it does exactly what a click does. Delete belongs to
    // the list (onFileListKeyPressed).
    const auto pressWith = [this](const QKeySequence& keys, QPushButton* button) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
    };
    pressWith(QKeySequence(Qt::Key_F1), helpButton);
    pressWith(QKeySequence(Qt::CTRL | Qt::Key_O), addFilesButton);
    pressWith(QKeySequence(Qt::CTRL | Qt::Key_Return), runButton);
    pressWith(QKeySequence(Qt::CTRL | Qt::Key_Enter), runButton);
    // Escape only stops; between runs it starts nothing.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (runInWork())
            askToStop();
    });
}

void MainWindow::applyPlainLook() { setPalette(ReadableColours::plainWindowPalette(QApplication::palette(this))); }

void MainWindow::setUpPointerRules()
{
    m_pointerRules = new PointerRules(*this, this);
    for (QWidget* w :
         {static_cast<QWidget*>(this), m_page, static_cast<QWidget*>(qualityFrame), static_cast<QWidget*>(outputFolderFrame),
          static_cast<QWidget*>(saveOptionFrame), static_cast<QWidget*>(qualityMaxLabel), static_cast<QWidget*>(qualityMinLabel),
          static_cast<QWidget*>(qualityValueLabel), static_cast<QWidget*>(saveToFolderOption),
          static_cast<QWidget*>(saveBesideSourceOption), static_cast<QWidget*>(outputFolderEdit),
          static_cast<QWidget*>(listSummaryLabel)})
        m_pointerRules->useDefaultPointerOver(w);
    for (QPushButton* b :
         {addFilesButton, runButton, addFolderButton, helpButton, browseOutputFolderButton, clearListButton, loadSamplesButton})
        m_pointerRules->useHandPointerOver(b);
}

void MainWindow::setMousePointer(int kind)
{
    m_pointerKind = kind;
    switch (kind) {
    case Hourglass: setCursor(Qt::WaitCursor); break;
    case ArrowPointer: setCursor(Qt::ArrowCursor); break;
    case CustomPointer: setCursor(m_customPointer.value_or(QCursor(Qt::PointingHandCursor))); break;
    default: unsetCursor(); break;
    }
}

QString MainWindow::progressText() const { return runProgressBar->format(); }

void MainWindow::setProgressText(const QString& text)
{
    // LiteralProgressBar shows the format as it is, so a "%" in a file name stays a "%".
    runProgressBar->setFormat(text);
    // A screen reader reads the bar's value as a bare number; the file in work and the time left
    // reach it as the description.
    if (runProgressBar->accessibleDescription() != text)
        runProgressBar->setAccessibleDescription(text);
}

void MainWindow::setProgressValue(double value)
{
    m_progressValue = value;
    // The bar shows whole numbers from 0 to 100; the exact value is kept for whoever reads it.
    runProgressBar->setValue(int(std::clamp(std::lround(value), 0L, 100L)));
}

Expected<void> MainWindow::onSaveToFolderOptionClicked() { return saveOptionsAndEnableFolder(); }
Expected<void> MainWindow::onSaveBesideSourceOptionClicked() { return saveOptionsAndEnableFolder(); }

Expected<void> MainWindow::saveOptionsAndEnableFolder()
{
    // The folder's controls follow the choice whether or not it could be stored.
    outputFolderFrame->setEnabled(saveToFolderOption->isChecked());
    return OutputOptions::saveOptionStates(saveToFolderOption->isChecked(), saveBesideSourceOption->isChecked());
}

Expected<void> MainWindow::onOutputFolderEdited() { return OutputOptions::saveOutputFolderText(outputFolderEdit->text()); }

Expected<void> MainWindow::onQualitySliderChanged() { return OutputOptions::saveQuality(qualitySlider->value()); }

Expected<void> MainWindow::onSkipConvertedCheckClicked()
{
    return StoredChoices::SkipConverted.store(skipConvertedCheck->isChecked());
}

Expected<void> MainWindow::onTrashSourceCheckClicked()
{
    const bool ticked = OutputOptions::confirmTrashSource(trashSourceCheck->isChecked());
    trashSourceCheck->setChecked(ticked);
    return StoredChoices::TrashSource.store(ticked);
}

Expected<void> MainWindow::onFilesAtOnceSpinChanged() { return StoredChoices::FilesAtOnce.store(filesAtOnceSpin->value()); }

void MainWindow::onHelpButtonClicked() { Help::openHelpPage(); }

void MainWindow::onBrowseOutputFolderButtonClicked()
{
    OutputOptions::browseForOutputFolder([this](const QString& folder) { outputFolderEdit->setText(folder); });
}

Expected<void> MainWindow::setOptionValue(QRadioButton* option, bool value)
{
    if (value) {
        option->setChecked(true);
        return option == saveToFolderOption ? onSaveToFolderOptionClicked() : onSaveBesideSourceOptionClicked();
    }
    // An exclusive group refuses to clear its chosen button; the program may leave none chosen.
    m_saveOptions->setExclusive(false);
    option->setChecked(false);
    m_saveOptions->setExclusive(true);
    return {};
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::ApplicationPaletteChange: applyPlainLook(); break;
    case QEvent::LanguageChange: retranslateUi(); [[fallthrough]];
    case QEvent::FontChange:
        if (m_layout)
            m_layout->apply();
        break;
    default: break;
    }
}

void MainWindow::keepListNow()
{
    if (m_keptList)
        m_keptList->keepNow();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Told first, so that no worker takes up another source while the list and the geometry are
    // saved; the program's end then stops what still runs.
    if (ConversionRun* run = runInWork())
        run->stop();
    keepListNow();
    WindowGeometry::save(*this);
    if (m_endProgram)
        m_endProgram();
}
