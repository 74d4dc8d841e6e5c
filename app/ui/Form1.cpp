#include "app/ui/Form1.h"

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
#include "convert/ConversionRun.h"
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

QString form1Location(const char* procedure) { return LocationText(QStringLiteral("Form1"), QString::fromLatin1(procedure)); }

// Qt takes a top-level QWidget for a client area, so a screen reader would not announce the
// main window as a window: it gets the window's role.
QAccessibleInterface* mainWindowAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("Form1") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

Form1::Form1(QWidget* parent)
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

Form1::~Form1() = default;

void Form1::createControls()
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
    PushButton4 = new QPushButton(m_page);
    ListView1 = new FileListView(m_page);
    ListView1->setModel(m_fileList);
    QFont boldList; // bold at the window's family and size, so a larger desktop font reaches the list too
    boldList.setBold(true);
    ListView1->setFont(boldList);
    PushButton1 = new QPushButton(m_page);
    PushButton3 = new QPushButton(m_page);
    PushButton7 = new QPushButton(m_page);
    PushButton8 = new QPushButton(m_page);

    Frame1 = new QGroupBox(m_page);
    Slider1 = new QSlider(Qt::Horizontal, Frame1);
    Slider1->setRange(1, 100);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(5);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setTickInterval(5);
    Slider1->setValue(100);
    Label2 = new QLabel(Frame1);
    Label1 = new QLabel(Frame1);
    Label3 = new QLabel(Frame1);
    Label3->setAlignment(Qt::AlignCenter);

    Frame3 = new QGroupBox(m_page);
    Option1 = new QRadioButton(Frame3);
    Frame2 = new QGroupBox(Frame3);
    Text1 = new QLineEdit(Frame2);
    PushButton5 = new QPushButton(Frame2);
    Option2 = new QRadioButton(Frame3);
    CheckBox1 = new QCheckBox(Frame3);
    Label4 = new QLabel(Frame3);
    SpinBox1 = new QSpinBox(Frame3);
    SpinBox1->setRange(1, 64);
    Label4->setBuddy(SpinBox1);
    m_saveOptions = new QButtonGroup(this);
    m_saveOptions->addButton(Option1);
    m_saveOptions->addButton(Option2);
    Option1->setChecked(true);

    PushButton2 = new QPushButton(m_page);
    ProgressBar1 = new LiteralProgressBar(m_page);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(true);
    ProgressBar1->setAlignment(Qt::AlignCenter);
    setProgressValue(0);
}

void Form1::placeControls()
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
    m_layout = std::make_unique<TwipLayout>(*this, *m_page, 8040, 8310);
    m_layout->place(PushButton4, 120, 120, 7800, 405, across);
    m_layout->place(ListView1, 120, 630, 7800, 2535, {0, 0, 1, 1});
    m_layout->place(PushButton1, 120, 3250, 3840, 405, belowLeftHalf);
    m_layout->place(PushButton3, 4080, 3250, 3840, 405, belowRightHalf);
    m_layout->place(PushButton7, 120, 3760, 3840, 405, belowLeftHalf);
    m_layout->place(PushButton8, 4080, 3760, 3840, 405, belowRightHalf);
    m_layout->place(Frame1, 120, 4230, 7800, 1050, belowAcross);
    m_layout->place(Slider1, 120, 300, 7575, 330, across);
    m_layout->place(Label2, 120, 720, 495, 195);
    m_layout->place(Label1, 7200, 675, 495, 195, atRightEnd);
    m_layout->place(Label3, 3300, 690, 1200, 225, inMiddle);
    m_layout->place(Frame3, 120, 5340, 7800, 1815, belowAcross);
    m_layout->place(Option1, 240, 300, 3615, 255);
    m_layout->place(Frame2, 480, 510, 6840, 810, across);
    m_layout->place(Text1, 240, 300, 5670, 345, across);
    m_layout->place(PushButton5, 6000, 300, 600, 345, atRightEnd);
    m_layout->place(Option2, 240, 1410, 3615, 255);
    m_layout->place(CheckBox1, 4080, 300, 3600, 255, atRightEnd);
    m_layout->place(Label4, 4080, 1410, 2400, 255, atRightEnd);
    m_layout->place(SpinBox1, 6600, 1365, 1080, 345, atRightEnd);
    m_layout->place(PushButton2, 120, 7270, 7800, 405, belowAcross);
    m_layout->place(ProgressBar1, 120, 7790, 7800, 405, belowAcross);
    // On a screen too small for the designed height the list gives up height first, down to a
    // few rows.
    m_layout->setYielding(ListView1, [this] { return ListView1->heightForRows(kFewestListRows); });
    m_layout->apply();
}

void Form1::connectEvents()
{
    // Procedures without a handler of their own report a failure (an unwritable settings file)
    // instead of letting it escape into the event loop.
    connect(Option1, &QRadioButton::clicked, this,
            [this] { RunUnguarded(form1Location("Option1_Click"), [this] { Option1_Click(); }); });
    connect(Option2, &QRadioButton::clicked, this,
            [this] { RunUnguarded(form1Location("Option2_Click"), [this] { Option2_Click(); }); });
    connect(Text1, &QLineEdit::textChanged, this,
            [this] { RunUnguarded(form1Location("Text1_Change"), [this] { Text1_Change(); }); });
    connect(Slider1, &QSlider::valueChanged, this,
            [this] { RunUnguarded(form1Location("Slider1_Change"), [this] { Slider1_Change(); }); });
    connect(Slider1, &QSlider::valueChanged, this, &Form1::showQuality);
    connect(CheckBox1, &QCheckBox::clicked, this,
            [this] { RunUnguarded(form1Location("CheckBox1_Click"), [this] { CheckBox1_Click(); }); });
    connect(SpinBox1, &QSpinBox::valueChanged, this,
            [this] { RunUnguarded(form1Location("SpinBox1_Change"), [this] { SpinBox1_Change(); }); });
    connect(PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connectFileListEvents();
    connectConvertEvents();
}

void Form1::addShortcuts()
{
    // Each shortcut presses its button, so it does exactly what a click does. Delete belongs to
    // the list (ListView1_KeyDown).
    const auto pressWith = [this](const QKeySequence& keys, QPushButton* button) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
    };
    pressWith(QKeySequence(Qt::Key_F1), PushButton4);
    pressWith(QKeySequence(Qt::CTRL | Qt::Key_O), PushButton1);
    pressWith(QKeySequence(Qt::CTRL | Qt::Key_Return), PushButton2);
    pressWith(QKeySequence(Qt::CTRL | Qt::Key_Enter), PushButton2);
    // Escape only stops; between runs it starts nothing.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_currentRun)
            askToStop();
    });
}

void Form1::applyPlainLook() { setPalette(ReadableColours::PlainWindowPalette(QApplication::palette(this))); }

void Form1::setUpPointerRules()
{
    m_pointerRules = new PointerRules(*this, this);
    for (QWidget* w : {static_cast<QWidget*>(this), m_page, static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2),
                       static_cast<QWidget*>(Frame3), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(Label3), static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2),
                       static_cast<QWidget*>(Text1)})
        m_pointerRules->useDefaultPointerOver(w);
    for (QPushButton* b : {PushButton1, PushButton2, PushButton3, PushButton4, PushButton5, PushButton7, PushButton8})
        m_pointerRules->useHandPointerOver(b);
}

void Form1::setMousePointer(int kind)
{
    m_pointerKind = kind;
    switch (kind) {
    case Hourglass: setCursor(Qt::WaitCursor); break;
    case ArrowPointer: setCursor(Qt::ArrowCursor); break;
    case CustomPointer: setCursor(m_customPointer.value_or(QCursor(Qt::PointingHandCursor))); break;
    default: unsetCursor(); break;
    }
}

QString Form1::progressText() const { return ProgressBar1->format(); }

void Form1::setProgressText(const QString& text)
{
    // LiteralProgressBar shows the format as it is, so a "%" in a file name stays a "%".
    ProgressBar1->setFormat(text);
    // A screen reader reads the bar's value as a bare number; the file in work and the time left
    // reach it as the description.
    if (ProgressBar1->accessibleDescription() != text)
        ProgressBar1->setAccessibleDescription(text);
}

void Form1::setProgressValue(double value)
{
    m_progressValue = value;
    // The bar shows whole numbers from 0 to 100; the exact value is kept for whoever reads it.
    ProgressBar1->setValue(int(std::clamp(std::lround(value), 0L, 100L)));
}

void Form1::Option1_Click() { saveOptionsAndEnableFolder(); }
void Form1::Option2_Click() { saveOptionsAndEnableFolder(); }

void Form1::saveOptionsAndEnableFolder()
{
    OutputOptions::SaveOptionStates(Option1->isChecked(), Option2->isChecked());
    Frame2->setEnabled(Option1->isChecked());
}

void Form1::Text1_Change() { OutputOptions::SaveOutputFolderText(Text1->text()); }

void Form1::Slider1_Change() { OutputOptions::SaveQuality(Slider1->value()); }

void Form1::CheckBox1_Click() { StoredChoices::SkipConverted.store(CheckBox1->isChecked()); }

void Form1::SpinBox1_Change() { StoredChoices::FilesAtOnce.store(SpinBox1->value()); }

void Form1::PushButton4_Click() { Help::OpenHelpPage(); }

void Form1::PushButton5_Click()
{
    OutputOptions::BrowseForOutputFolder([this](const QString& folder) { Text1->setText(folder); });
}

void Form1::setOptionValue(QRadioButton* option, bool value)
{
    if (value) {
        option->setChecked(true);
        if (option == Option1)
            Option1_Click();
        else
            Option2_Click();
        return;
    }
    // An exclusive group refuses to clear its chosen button; the program may leave none chosen.
    m_saveOptions->setExclusive(false);
    option->setChecked(false);
    m_saveOptions->setExclusive(true);
}

void Form1::changeEvent(QEvent* event)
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

void Form1::keepListNow()
{
    if (m_keptList)
        m_keptList->keepNow();
}

void Form1::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Told first, so that no worker takes up another source while the list and the geometry are
    // saved; the program's end then stops what still runs.
    if (m_currentRun)
        m_currentRun->stop();
    keepListNow();
    WindowGeometry::Save(*this);
    if (m_endProgram)
        m_endProgram();
}
