#pragma once

#include "app/ui/MainWindow.h"
#include "common/Translations.h"
#include "filelist/ui/FileListView.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

// The window's controls as a user, a screen reader or a translator meets them, and the desktop's
// look put back after a test changes it.
namespace WindowControls {

// Puts back the desktop's palette, font and language when a test is done with them.
class DesktopLook {
public:
    ~DesktopLook()
    {
        Translations::remove();
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }

private:
    QPalette m_palette = QApplication::palette();
    QFont m_font = QApplication::font();
};

// Every control of the window by its name, for checks that must hold for each.
inline QMap<QString, QWidget*> controlsOf(MainWindow& form)
{
    return {{QStringLiteral("PushButton1"), form.addFilesButton},
            {QStringLiteral("PushButton2"), form.runButton},
            {QStringLiteral("PushButton3"), form.addFolderButton},
            {QStringLiteral("PushButton4"), form.helpButton},
            {QStringLiteral("PushButton5"), form.browseOutputFolderButton},
            {QStringLiteral("PushButton7"), form.clearListButton},
            {QStringLiteral("PushButton8"), form.loadSamplesButton},
            {QStringLiteral("ListView1"), form.fileListView},
            {QStringLiteral("Frame1"), form.qualityFrame},
            {QStringLiteral("Frame2"), form.outputFolderFrame},
            {QStringLiteral("Frame3"), form.saveOptionFrame},
            {QStringLiteral("Slider1"), form.qualitySlider},
            {QStringLiteral("Label1"), form.qualityMaxLabel},
            {QStringLiteral("Label2"), form.qualityMinLabel},
            {QStringLiteral("Label3"), form.qualityValueLabel},
            {QStringLiteral("Option1"), form.saveToFolderOption},
            {QStringLiteral("Option2"), form.saveBesideSourceOption},
            {QStringLiteral("Text1"), form.outputFolderEdit},
            {QStringLiteral("ProgressBar1"), form.runProgressBar}};
}

inline QString captionOf(QWidget* control)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* frame = qobject_cast<QGroupBox*>(control))
        return frame->title();
    return {};
}

inline QAccessibleInterface* accessibleOf(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        qFatal("no accessible interface for a %s", widget->metaObject()->className());
    return iface;
}

} // namespace WindowControls
