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

bool snapshotIsEmpty() { return StoredChoices::Snapshot.value().isEmpty(); }

} // namespace

void MainWindow::startUp()
{
    ReportingProcedure procedure(locationText(QStringLiteral("Form1"), QStringLiteral("Form_Load")));

    procedure.step(100, [this] { applySkinIfPresent(); });
    procedure.step(102, [this] {
        setWindowTitle(AppInfo::productTitle());
        setWindowIcon(applicationIcon());
        QGuiApplication::setApplicationDisplayName(AppInfo::applicationTitle());
    });
    if (procedure.condition(104, [] { return Paths::fileExists(AppInfo::installFolder() + QStringLiteral("/HAND-M.CUR")); }))
        procedure.step(106, [this] { loadHandPointer(); });

    // Recording is tried twice, so a first attempt that stored nothing is repeated at once.
    if (procedure.condition(110, snapshotIsEmpty))
        procedure.step(110, [] { Samples::recordSampleFiles(); });
    if (procedure.condition(130, snapshotIsEmpty))
        procedure.step(130, [] { Samples::recordSampleFiles(); });

    procedure.step(132, [this] {
        const qint32 quality = StoredChoices::Quality.value();
        if (quality < qualitySlider->minimum() || quality > qualitySlider->maximum())
            throw Failure::invalidPropertyValue();
        const QSignalBlocker quiet(qualitySlider);
        qualitySlider->setValue(quality);
        onQualitySliderChanged();
        showQuality(quality);
    });
    procedure.step(134, [this] { fileListView->header()->setStretchLastSection(false); });
    procedure.step(136, [this] { fileListView->header()->resizeSection(0, m_layout->toPixels(7000)); });
    procedure.step(138, [this] {
        const QString folder = StoredChoices::OutputFolder.value();
        const QSignalBlocker quiet(outputFolderEdit);
        outputFolderEdit->setText(folder);
        onOutputFolderEdited();
    });
    procedure.step(140, [this] { setOptionValue(saveToFolderOption, StoredChoices::SaveToFolder.value()); });
    procedure.step(142, [this] { setOptionValue(saveBesideSourceOption, StoredChoices::SaveBesideSource.value()); });
    if (procedure.condition(144, [this] { return saveToFolderOption->isChecked(); }))
        procedure.step(146, [this] { outputFolderFrame->setEnabled(true); });
    else
        procedure.step(148, [this] { outputFolderFrame->setEnabled(false); });
    procedure.step(150, [this] {
        m_keptList = std::make_unique<KeptListKeeper>(*m_fileList, KeptList::filePath());
        m_keptList->restore();
    });
    procedure.step(152, [this] { WindowGeometry::restore(*this); });
    procedure.step(154, [this] {
        const QSignalBlocker quiet(skipConvertedCheck);
        skipConvertedCheck->setChecked(StoredChoices::SkipConverted.value());
    });
    procedure.step(156, [this] {
        const QSignalBlocker quiet(filesAtOnceSpin);
        filesAtOnceSpin->setValue(StoredChoices::FilesAtOnce.value());
    });
}

void MainWindow::applySkinIfPresent()
{
    // The optional skin is a Qt style sheet; without it the window keeps its plain look.
    QFile skin(AppInfo::installFolder() + QStringLiteral("/x/o.cjs"));
    if (!skin.exists())
        return;
    if (!skin.open(QIODevice::ReadOnly))
        throw Failure(Failure::PathFileAccess, skin.fileName() + QStringLiteral(": ") + skin.errorString());
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
}

void MainWindow::loadHandPointer()
{
    const QPixmap image(AppInfo::installFolder() + QStringLiteral("/HAND-M.CUR"));
    if (!image.isNull())
        m_customPointer = QCursor(image, 6, 0);
}
