#pragma once

#include "app/ui/Form1.h"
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
        Translations::Remove();
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }

private:
    QPalette m_palette = QApplication::palette();
    QFont m_font = QApplication::font();
};

// Every control of the window by its name, for checks that must hold for each.
inline QMap<QString, QWidget*> controlsOf(Form1& form)
{
    return {{QStringLiteral("PushButton1"), form.PushButton1},
            {QStringLiteral("PushButton2"), form.PushButton2},
            {QStringLiteral("PushButton3"), form.PushButton3},
            {QStringLiteral("PushButton4"), form.PushButton4},
            {QStringLiteral("PushButton5"), form.PushButton5},
            {QStringLiteral("PushButton7"), form.PushButton7},
            {QStringLiteral("PushButton8"), form.PushButton8},
            {QStringLiteral("ListView1"), form.ListView1},
            {QStringLiteral("Frame1"), form.Frame1},
            {QStringLiteral("Frame2"), form.Frame2},
            {QStringLiteral("Frame3"), form.Frame3},
            {QStringLiteral("Slider1"), form.Slider1},
            {QStringLiteral("Label1"), form.Label1},
            {QStringLiteral("Label2"), form.Label2},
            {QStringLiteral("Label3"), form.Label3},
            {QStringLiteral("Option1"), form.Option1},
            {QStringLiteral("Option2"), form.Option2},
            {QStringLiteral("Text1"), form.Text1},
            {QStringLiteral("ProgressBar1"), form.ProgressBar1}};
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
