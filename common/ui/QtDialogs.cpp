#include "common/ui/QtDialogs.h"

#include "common/AppInfo.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QMessageBox::StandardButton runBox(QWidget* owner, QMessageBox::Icon icon, const QString& title,
                                   const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, QtDialogs::DisplayText(text), buttons, owner);
    box.setTextFormat(Qt::PlainText); // paths may hold "<" and "&"
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

QString QtDialogs::DisplayText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void QtDialogs::showMessage(const QString& text)
{
    runBox(m_owner, QMessageBox::NoIcon, AppInfo::ApplicationTitle(), text, QMessageBox::Ok);
}

void QtDialogs::showError(const QString& text)
{
    runBox(m_owner, QMessageBox::Warning, AppInfo::ErrorDialogTitle(), text, QMessageBox::Ok);
}

bool QtDialogs::askYesNo(const QString& text)
{
    return runBox(m_owner, QMessageBox::NoIcon, AppInfo::ApplicationTitle(), text,
                  QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

QStringList QtDialogs::chooseFiles(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileNames(m_owner, title, QString(), filter);
}

QString QtDialogs::chooseFolder(const QString& title, const QString& initialFolder)
{
    return QFileDialog::getExistingDirectory(m_owner, title, initialFolder, QFileDialog::ShowDirsOnly);
}

void QtDialogs::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }
