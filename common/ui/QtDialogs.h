#pragma once

#include "common/Dialogs.h"

#include <QPointer>
#include <QWidget>

// The dialogs seam as the user meets it: Qt's message boxes, file dialog and folder picker,
// modal to the main window.
class QtDialogs final : public Dialogs {
public:
    using Dialogs::askYesNo;
    void setOwner(QWidget* owner) { m_owner = owner; }

    void showMessage(const QString& text) override;
    void showSummary(const QString& text, const QString& counts, const QString& folder) override;
    void showError(const QString& text) override;
    bool askYesNo(const QString& text, Default byDefault) override;
    // Not modal: a window that a modal box blocks ignores the desktop's request to close it.
    std::function<void()> askYesNoLater(const QString& text, Answered answered) override;
    std::function<void()> askRetryLater(const QString& text, Answered answered) override;
    QStringList chooseFiles(const QString& title, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& initialFolder) override;
    bool openUrl(const QUrl& url) override;

    // Message texts keep CR LF, lone CR and lone LF; each becomes one line break on screen.
    static QString displayText(const QString& text);

private:
    QPointer<QWidget> m_owner;
};
