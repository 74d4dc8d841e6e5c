#pragma once

#include "common/Dialogs.h"

class TerminalOutput;

// The dialogs seam when there is no window: what the window would show in its error dialog
// becomes one line on standard error with the same description; nothing ever waits for an answer.
// The final message is not shown, since every source gets its own report line instead.
class StderrDialogs final : public Dialogs {
public:
    explicit StderrDialogs(TerminalOutput& output) : m_output(output) {}

    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    bool askYesNo(const QString& text) override;
    QStringList chooseFiles(const QString& title, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& initialFolder) override;
    void openUrl(const QUrl& url) override;

private:
    TerminalOutput& m_output;
};
