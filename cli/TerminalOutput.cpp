#include "cli/TerminalOutput.h"

#include "common/Paths.h"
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
            retryOnInterrupt([&] { return ::write(fd, bytes.constData() + done, size_t(bytes.size() - done)); });
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

const QByteArray kClearLine = "\r\x1b[K";

} // namespace

QByteArray TerminalOutput::shownOnATerminal(const QByteArray& text)
{
    // A name may hold escape sequences that would retitle or clear the terminal; shown as \xHH
    // they are harmless and still tell which bytes the name has. Tabs separate fields and a
    // line's own end ends it.
    QByteArray shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool lineEnd = byte == '\n' && i == text.size() - 1;
        // C1 controls arrive UTF-8 encoded, as 0xC2 followed by 0x80 to 0x9F.
        const bool c1 = byte == 0xc2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xe0) == 0x80;
        if ((byte < 0x20 && byte != '\t' && !lineEnd) || byte == 0x7f) {
            shown += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        } else if (c1) {
            shown += "\\xc2\\x" + QByteArray::number(static_cast<unsigned char>(text[++i]), 16);
        } else {
            shown += char(byte);
        }
    }
    return shown;
}

TerminalOutput::TerminalOutput(bool wantStatus, int reportFd, int messageFd)
    : m_reportFd(reportFd),
      m_messageFd(messageFd),
      m_showStatus(wantStatus && ::isatty(messageFd)),
      m_reportOnTerminal(::isatty(reportFd)),
      m_messagesOnTerminal(::isatty(messageFd))
{}

TerminalOutput::~TerminalOutput() { endStatus(); }

int TerminalOutput::statusWidth() const
{
    winsize size{};
    if (::ioctl(m_messageFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return size.ws_col - 1; // never the last column: some terminals wrap there
    return 79;
}

void TerminalOutput::reportLine(const QByteArray& line)
{
    QMutexLocker locker(&m_lock);
    clearStatusLocked();
    const bool written = writeAll(m_reportFd, m_reportOnTerminal ? shownOnATerminal(line) : line);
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
    // Names in a message keep their exact bytes (nativePath), as in the report.
    const QByteArray line = "clipwend: " + Paths::nativePath(text) + '\n';
    writeAll(m_messageFd, m_messagesOnTerminal ? shownOnATerminal(line) : line);
    drawStatusLocked();
}

void TerminalOutput::plainMessage(const QString& text)
{
    const QMutexLocker locker(&m_lock);
    clearStatusLocked();
    writeAll(m_messageFd, text.toUtf8() + '\n');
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
        writeAll(m_messageFd, kClearLine);
    m_statusDrawn = false;
}

void TerminalOutput::drawStatusLocked()
{
    if (!m_showStatus || m_status.isEmpty() || m_statusDrawn)
        return;
    writeAll(m_messageFd, kClearLine + m_status.toUtf8());
    m_statusDrawn = true;
}
