#include "cli/TerminalOutput.h"

#include "common/SystemCalls.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace {

// False when the stream is closed or broken: nothing more can be said there.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            RetryOnInterrupt([&] { return ::write(fd, bytes.constData() + done, size_t(bytes.size() - done)); });
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

const QByteArray kClearLine = "\r\x1b[K";

} // namespace

TerminalOutput::TerminalOutput(bool wantStatus) : m_showStatus(wantStatus && ::isatty(STDERR_FILENO)) {}

TerminalOutput::~TerminalOutput() { endStatus(); }

int TerminalOutput::statusWidth() const
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return size.ws_col - 1; // never the last column: some terminals wrap there
    return 79;
}

void TerminalOutput::reportLine(const QByteArray& line)
{
    QMutexLocker locker(&m_lock);
    clearStatusLocked();
    const bool written = writeAll(STDOUT_FILENO, line);
    drawStatusLocked();
    if (!written && m_onReportClosed) {
        const auto onClosed = std::exchange(m_onReportClosed, nullptr);
        locker.unlock();
        onClosed();
    }
}

void TerminalOutput::message(const QString& text)
{
    const QMutexLocker locker(&m_lock);
    clearStatusLocked();
    writeAll(STDERR_FILENO, QStringLiteral("clipwend: ").toUtf8() + text.toUtf8() + '\n');
    drawStatusLocked();
}

void TerminalOutput::plainMessage(const QString& text)
{
    const QMutexLocker locker(&m_lock);
    clearStatusLocked();
    writeAll(STDERR_FILENO, text.toUtf8() + '\n');
    drawStatusLocked();
}

void TerminalOutput::status(const QString& text)
{
    const QMutexLocker locker(&m_lock);
    if (!m_showStatus)
        return;
    m_status = text;
    m_statusDrawn = false;
    drawStatusLocked();
}

void TerminalOutput::endStatus()
{
    const QMutexLocker locker(&m_lock);
    clearStatusLocked();
    m_status.clear();
}

void TerminalOutput::clearStatusLocked()
{
    if (m_statusDrawn)
        writeAll(STDERR_FILENO, kClearLine);
    m_statusDrawn = false;
}

void TerminalOutput::drawStatusLocked()
{
    if (!m_showStatus || m_status.isEmpty() || m_statusDrawn)
        return;
    writeAll(STDERR_FILENO, kClearLine + m_status.toUtf8());
    m_statusDrawn = true;
}
