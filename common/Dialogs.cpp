/*
 * Dialogs::current hands out whichever dialogs install set last, or a silent fallback that writes
 * every text to the Qt warning log, answers no and chooses nothing; showSummary and openLocal are
 * built on the virtual calls, so they work the same on either.
 */
#include "common/Dialogs.h"

#include "common/NativeNames.h"
#include "common/Paths.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// Used before the window installs the real dialogs (and in tools without a window): it says
// what it would have shown on stderr and never blocks.
class SilentDialogs final : public Dialogs {
public:
    using Dialogs::askYesNo;
    void showMessage(const QString& text) override { qWarning().noquote() << text; }
    void showError(const QString& text) override { qWarning().noquote() << text; }
    bool askYesNo(const QString& text, Default) override
    {
        qWarning().noquote() << text;
        return false;
    }
    std::function<void()> askYesNoLater(const QString& text, Answered answered) override
    {
        // Answers at once, with the same no as askYesNo; the callable it returns does nothing.
        answered(askYesNo(text));
        return [] {};
    }
    QStringList chooseFiles(const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    bool openUrl(const QUrl&) override { return false; }
};

SilentDialogs silentDialogs;
// Not owned: install keeps only the pointer, and installing nullptr brings the silent dialogs
// back.
Dialogs* installed = nullptr;

} // namespace

Dialogs& Dialogs::current() { return installed ? *installed : silentDialogs; }

void Dialogs::install(Dialogs* dialogs) { installed = dialogs; }

void Dialogs::showSummary(const QString& text, const QString& counts, const QString&)
{
    showMessage(text + QStringLiteral("\r\n\r\n") + counts);
}

QUrl Dialogs::localFileUrl(const QString& path)
{
    // Such a name is built from its native bytes, percent-encoded except for its slashes, so they
    // reach the URL as they are.
    if (!NativeNames::hasEscapedBytes(path))
        return QUrl::fromLocalFile(path);
    return QUrl::fromEncoded("file://" + Paths::nativePath(path).toPercentEncoding("/"));
}

void Dialogs::openLocal(const QString& path)
{
    if (!openUrl(localFileUrl(path)))
        showMessage(QCoreApplication::translate("Dialogs", "No program could be started to open %1.").arg(path));
}
