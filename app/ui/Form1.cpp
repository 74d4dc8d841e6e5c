#include "app/ui/Form1.h"

#include "app/Help.h"
#include "app/OutputOptions.h"
#include "app/ui/LiteralProgressBar.h"
#include "app/ui/PointerRules.h"
#include "app/ui/Twips.h"
#include "common/AppInfo.h"
#include "common/ErrorReport.h"
#include "filelist/FileListModel.h"
#include "filelist/ui/FileListView.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <cmath>

namespace {

const QString kListHint = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.");

QString form1Location(const char* procedure) { return LocationText(QStringLiteral("Form1"), QString::fromLatin1(procedure)); }

} // namespace

Form1::Form1(QWidget* parent) : QWidget(parent), m_fileList(new FileListModel(this))
{
    setFont(QFont(QStringLiteral("Arial")));
    // The plain look without a skin: a white window, frames, labels and options.
    QPalette plain = palette();
    plain.setColor(QPalette::Window, Qt::white);
    setPalette(plain);
    setAutoFillBackground(true);
    createControls();
    placeControls();
    connectEvents();
    setUpPointerRules();
}

Form1::~Form1() = default;

void Form1::createControls()
{
    PushButton4 = new QPushButton(QStringLiteral("Help"), this);
    ListView1 = new FileListView(this);
    ListView1->setModel(m_fileList);
    ListView1->setToolTip(kListHint);
    QFont listFont(QStringLiteral("Arial"), 9);
    listFont.setBold(true);
    ListView1->setFont(listFont);
    PushButton1 = new QPushButton(QStringLiteral("Add AVI File(s)"), this);
    PushButton3 = new QPushButton(QStringLiteral("Add All AVI File(s) In Folder"), this);
    PushButton7 = new QPushButton(QStringLiteral("Clear List"), this);
    PushButton8 = new QPushButton(QStringLiteral("Load Sample/Example Files"), this);

    Frame1 = new QGroupBox(QStringLiteral("MP4 Quality"), this);
    Slider1 = new QSlider(Qt::Horizontal, Frame1);
    Slider1->setRange(1, 100);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(5);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setTickInterval(5);
    Slider1->setValue(100);
    Label2 = new QLabel(QStringLiteral("Min"), Frame1);
    Label1 = new QLabel(QStringLiteral("Max"), Frame1);

    Frame3 = new QGroupBox(QStringLiteral("Save Option"), this);
    Option1 = new QRadioButton(QStringLiteral("Save results to this folder:"), Frame3);
    Frame2 = new QGroupBox(Frame3);
    Text1 = new QLineEdit(Frame2);
    PushButton5 = new QPushButton(QStringLiteral("..."), Frame2);
    Option2 = new QRadioButton(QStringLiteral("Save results in folder of original file"), Frame3);
    m_saveOptions = new QButtonGroup(this);
    m_saveOptions->addButton(Option1);
    m_saveOptions->addButton(Option2);
    Option1->setChecked(true);

    PushButton2 = new QPushButton(QStringLiteral("Start Converting"), this);
    ProgressBar1 = new LiteralProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(true);
    ProgressBar1->setAlignment(Qt::AlignCenter);
    setProgressText(QStringLiteral("Progress Bar"));
    setProgressValue(0);
}

void Form1::placeControls()
{
    setFixedSize(Twips::ToPixels(8040, this), Twips::ToPixels(8310, this));
    Twips::Place(PushButton4, 120, 120, 7800, 405);
    Twips::Place(ListView1, 120, 630, 7800, 2535);
    Twips::Place(PushButton1, 120, 3250, 3840, 405);
    Twips::Place(PushButton3, 4080, 3250, 3840, 405);
    Twips::Place(PushButton7, 120, 3760, 3840, 405);
    Twips::Place(PushButton8, 4080, 3760, 3840, 405);
    Twips::Place(Frame1, 120, 4230, 7800, 1050);
    Twips::Place(Slider1, 120, 300, 7575, 330);
    Twips::Place(Label2, 120, 720, 495, 195);
    Twips::Place(Label1, 7200, 675, 495, 195);
    Twips::Place(Frame3, 120, 5340, 7800, 1815);
    Twips::Place(Option1, 240, 300, 3615, 255);
    Twips::Place(Frame2, 480, 510, 6840, 810);
    Twips::Place(Text1, 240, 300, 5670, 345);
    Twips::Place(PushButton5, 6000, 300, 600, 345);
    Twips::Place(Option2, 240, 1410, 3615, 255);
    Twips::Place(PushButton2, 120, 7270, 7800, 405);
    Twips::Place(ProgressBar1, 120, 7790, 7800, 405);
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
    connect(PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connectFileListEvents();
    connectConvertEvents();
}

void Form1::setUpPointerRules()
{
    m_pointerRules = new PointerRules(*this, this);
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2),
                       static_cast<QWidget*>(Frame3), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2), static_cast<QWidget*>(Text1)})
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

void Form1::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_endProgram)
        m_endProgram();
}
