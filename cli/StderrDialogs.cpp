#include "cli/StderrDialogs.h"

#include "cli/TerminalOutput.h"

void StderrDialogs::showMessage(const QString& text) { (void)text; }

void StderrDialogs::showError(const QString& text)
{
    // The error dialog's text is the description, then CR LF and where it happened, which means
    // nothing to a user of the command line.
    // The probe adds the source after "f: "; the line names it, so the user knows which file.
    const qsizetype end = text.indexOf(QStringLiteral("\r\n"));
    const QString description = end < 0 ? text : text.left(end);
    static const QString sourceLabel = QStringLiteral("\r\n\r\nf: ");
    const qsizetype source = text.indexOf(sourceLabel);
    if (source < 0) {
        m_output.message(description);
        return;
    }
    const qsizetype from = source + sourceLabel.size();
    const qsizetype to = text.indexOf(QStringLiteral("\r\n"), from);
    m_output.message(text.mid(from, to < 0 ? -1 : to - from) + QStringLiteral(": ") + description);
}

bool StderrDialogs::askYesNo(const QString& text)
{
    (void)text;
    return false;
}

QStringList StderrDialogs::chooseFiles(const QString& title, const QString& filter)
{
    (void)title;
    (void)filter;
    return {};
}

QString StderrDialogs::chooseFolder(const QString& title, const QString& initialFolder)
{
    (void)title;
    (void)initialFolder;
    return {};
}

void StderrDialogs::openUrl(const QUrl& url) { (void)url; }
