#include "app/StopSignals.h"

#include "common/SystemCalls.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

constexpr int kStopSignals[StopSignals::kCount] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The handler's end of the pipe, set before the handler is installed.
volatile sig_atomic_t g_writeEnd = -1;
int g_readEnd = -1;

extern "C" void passOn(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a stop; the one it holds is enough.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &number, 1);
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals(std::function<void(int)> onStop) : m_onStop(std::move(onStop))
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without the pipe the signals keep their default: the program ends as before
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    m_notifier = std::make_unique<QSocketNotifier>(g_readEnd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { takeSignals(); });

    struct sigaction action {};
    action.sa_handler = passOn;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        ::sigaction(kStopSignals[i], nullptr, &m_previous[i]);
        // A signal ignored when the program started stays ignored: `nohup clipwend` outlives
        // its terminal, as the user asked.
        if (m_previous[i].sa_handler != SIG_IGN)
            ::sigaction(kStopSignals[i], &action, nullptr);
    }
}

StopSignals::~StopSignals()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        ::sigaction(kStopSignals[i], &m_previous[i], nullptr);
    m_notifier.reset();
    ::close(g_writeEnd);
    ::close(g_readEnd);
    g_writeEnd = -1;
    g_readEnd = -1;
}

void StopSignals::takeSignals()
{
    unsigned char number = 0;
    if (RetryOnInterrupt([&] { return ::read(g_readEnd, &number, 1); }) == 1 && m_onStop)
        m_onStop(number);
}
