// The start-up sequence of the main window: every step is numbered and reported on failure, and
// start-up goes on with the next step.
#include "app/ui/Form1.h"

#include "app/ui/AppIcon.h"
#include "app/ui/TwipLayout.h"
#include "app/ui/WindowGeometry.h"
#include "common/AppInfo.h"
#include "common/ErrorReport.h"
#include "common/MainPaths.h"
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

// Reads the stored Snapshot again on each call, so the second check sees whatever the first
// recording stored.
bool snapshotIsEmpty() { return StoredChoices::Snapshot.value().isEmpty(); }

} // namespace

void Form1::Form_Load()
{
    // Every step and condition below carries a number, which names it in the report when its code
    // throws.
    ReportingProcedure procedure(LocationText(QStringLiteral("Form1"), QStringLiteral("Form_Load")));

    procedure.step(100, [this] { applySkinIfPresent(); });
    procedure.step(102, [this] {
        setWindowTitle(AppInfo::ProductTitle());
        setWindowIcon(ApplicationIcon());
        QGuiApplication::setApplicationDisplayName(AppInfo::ApplicationTitle());
    });
    if (procedure.condition(104, [] { return Main::FileExists(AppInfo::InstallFolder() + QStringLiteral("/HAND-M.CUR")); }))
        procedure.step(106, [this] { loadHandPointer(); });

    // Recording is tried twice, so a first attempt that stored nothing is repeated at once.
    if (procedure.condition(110, snapshotIsEmpty))
        procedure.step(110, [] { Samples::RecordSampleFiles(); });
    if (procedure.condition(130, snapshotIsEmpty))
        procedure.step(130, [] { Samples::RecordSampleFiles(); });

    procedure.step(132, [this] {
        const qint32 quality = StoredChoices::Quality.value();
        // A stored quality outside the slider's range throws instead of being clamped: if the
        // maximum is 100, a stored 150 is reported under step 132 and the slider keeps its value.
        if (quality < Slider1->minimum() || quality > Slider1->maximum())
            throw Failure::invalidPropertyValue();
        // With the slider's signals blocked, setValue fires nothing, so Slider1_Change runs
        // exactly once, called directly.
        const QSignalBlocker quiet(Slider1);
        Slider1->setValue(quality);
        Slider1_Change();
        showQuality(quality);
    });
    // Without a stretching last column, the first column keeps the width that the next step gives
    // it.
    procedure.step(134, [this] { ListView1->header()->setStretchLastSection(false); });
    procedure.step(136, [this] { ListView1->header()->resizeSection(0, m_layout->toPixels(7000)); });
    procedure.step(138, [this] {
        const QString folder = StoredChoices::OutputFolder.value();
        const QSignalBlocker quiet(Text1);
        Text1->setText(folder);
        Text1_Change();
    });
    procedure.step(140, [this] { setOptionValue(Option1, StoredChoices::SaveToFolder.value()); });
    procedure.step(142, [this] { setOptionValue(Option2, StoredChoices::SaveBesideSource.value()); });
    // Reads Option1 after both options were set, so the folder frame follows the state they ended
    // in.
    if (procedure.condition(144, [this] { return Option1->isChecked(); }))
        procedure.step(146, [this] { Frame2->setEnabled(true); });
    else
        procedure.step(148, [this] { Frame2->setEnabled(false); });
    procedure.step(150, [this] {
        // The keeper is created only here, on the list model and the kept list's path, and
        // restores at once.
        m_keptList = std::make_unique<KeptListKeeper>(*m_fileList, KeptList::FilePath());
        m_keptList->restore();
    });
    procedure.step(152, [this] { WindowGeometry::Restore(*this); });
    procedure.step(154, [this] {
        // Unlike the quality and the folder, the check box and the spin box get their stored
        // values with no change handler run afterwards.
        const QSignalBlocker quiet(CheckBox1);
        CheckBox1->setChecked(StoredChoices::SkipConverted.value());
    });
    procedure.step(156, [this] {
        const QSignalBlocker quiet(SpinBox1);
        SpinBox1->setValue(StoredChoices::FilesAtOnce.value());
    });
}

void Form1::applySkinIfPresent()
{
    // The optional skin is a Qt style sheet; without it the window keeps its plain look.
    QFile skin(AppInfo::InstallFolder() + QStringLiteral("/x/o.cjs"));
    // A missing skin is not a failure; step 100 just ends.
    if (!skin.exists())
        return;
    // An unreadable skin throws with the path and Qt's error text, which step 100 reports.
    if (!skin.open(QIODevice::ReadOnly))
        throw Failure(Failure::PathFileAccess, skin.fileName() + QStringLiteral(": ") + skin.errorString());
    // Set on the application, so it styles every widget, not only this window.
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
}

void Form1::loadHandPointer()
{
    const QPixmap image(AppInfo::InstallFolder() + QStringLiteral("/HAND-M.CUR"));
    // A file that Qt cannot read as an image leaves m_customPointer as it was; otherwise the
    // pointer's hot spot is six pixels from the left on the top row.
    if (!image.isNull())
        m_customPointer = QCursor(image, 6, 0);
}
