#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <functional>
#include <unistd.h>

// Where converting without a window writes: report lines on standard output, messages and the
// live status line on standard error (tests give descriptors of their own). One lock orders them
// all, so a line never cuts through the status line, and the status line comes back below it.
// Safe from any thread.
class TerminalOutput {
public:
    // The status line is drawn only when asked for and the messages go to a terminal. The report
    // goes to reportFd, messages and the status line to messageFd; neither is closed here.
    explicit TerminalOutput(bool wantStatus, int reportFd = STDOUT_FILENO, int messageFd = STDERR_FILENO);
    ~TerminalOutput();

    bool showsStatus() const { return m_showStatus; }

    // The text with its control characters but tabs and a final line end written as \xHH, for
    // a terminal, which would act on them.
    static QByteArray shownOnATerminal(const QByteArray& text);
    // The columns the status line may fill.
    int statusWidth() const;

    // One line of data for scripts, with its line end.
    void reportLine(const QByteArray& line);
    // Called once, from the writing thread, when standard output turns out to be closed (the
    // reader of a pipe has gone): nobody reads the report any more.
    void setOnReportClosed(std::function<void()> onClosed) { m_onReportClosed = std::move(onClosed); }
    // "clipwend: " and the text on standard error.
    void message(const QString& text);
    // A line of its own on standard error, as it is (the summary).
    void plainMessage(const QString& text);
    // Replaces the status line.
    void status(const QString& text);
    // Takes the status line away for good, before the summary.
    void endStatus();

private:
    void clearStatusLocked();
    void drawStatusLocked();

    QMutex m_lock;
    int m_reportFd;
    int m_messageFd;
    bool m_showStatus = false;
    bool m_reportOnTerminal = false;
    bool m_messagesOnTerminal = false;
    QString m_status;
    bool m_statusDrawn = false;
    std::function<void()> m_onReportClosed;
};
