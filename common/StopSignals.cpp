#include "common/StopSignals.h"

#include "common/SystemCalls.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

struct StopSignal {
    int number;
    const char* name;
};
constexpr StopSignal kStopSignals[StopSignals::kCount] = {
    {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}, {SIGQUIT, "SIGQUIT"}};

// One descriptor rather than a pipe's two: a run cut to the limit on open files has none to
// spare. Set before the handler is installed.
volatile sig_atomic_t g_event = -1;
// The first stop signal not yet handed on; later ones before it is taken add nothing.
std::atomic<int> g_signal = 0;
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free atomics");

extern "C" void passOn(int signalNumber)
{
    const int savedErrno = errno;
    int none = 0;
    g_signal.compare_exchange_strong(none, signalNumber);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_event, &one, sizeof one);
    errno = savedErrno;
}

// A stop that cannot be caught ends the program without its clean-up; the user should know why
// files were left behind.
void sayNotCaught(const QString& what, int error)
{
    const QString line = QStringLiteral("clipwend: ")
        + QCoreApplication::translate("StopSignals",
                                      "%1 cannot be caught (%2); stopped that way, Clipwend leaves its converters "
                                      "running and their unfinished files behind.")
              .arg(what, QString::fromLocal8Bit(std::strerror(error)))
        + QLatin1Char('\n');
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

StopSignals::StopSignals(std::function<void(int)> onStop) : m_onStop(std::move(onStop))
{
    const int event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (event < 0) {
        const int error = errno;
        sayNotCaught(QCoreApplication::translate("StopSignals", "SIGTERM, SIGHUP, SIGINT and SIGQUIT"), error);
        return;
    }
    g_signal = 0;
    g_event = event;
    m_notifier = std::make_unique<QSocketNotifier>(event, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { takeSignals(); });

    struct sigaction action {};
    action.sa_handler = passOn;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        const StopSignal& stop = kStopSignals[i];
        if (::sigaction(stop.number, nullptr, &m_previous[i]) != 0) {
            const int error = errno;
            sayNotCaught(QString::fromLatin1(stop.name), error);
            continue;
        }
        // A signal ignored when the program started stays ignored: `nohup clipwend` outlives
        // its terminal, as the user asked.
        if (m_previous[i].sa_handler == SIG_IGN)
            continue;
        m_taken[i] = ::sigaction(stop.number, &action, nullptr) == 0;
        if (!m_taken[i]) {
            const int error = errno;
            sayNotCaught(QString::fromLatin1(stop.name), error);
        }
    }
}

StopSignals::~StopSignals()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        if (m_taken[i])
            ::sigaction(kStopSignals[i].number, &m_previous[i], nullptr);
    m_notifier.reset();
    ::close(g_event);
    g_event = -1;
}

bool StopSignals::pending() const
{
    if (!m_notifier)
        return false;
    pollfd waiting{g_event, POLLIN, 0};
    return retryOnInterrupt([&] { return ::poll(&waiting, 1, 0); }) > 0;
}

void StopSignals::takeSignals()
{
    std::uint64_t count = 0;
    if (retryOnInterrupt([&] { return ::read(g_event, &count, sizeof count); }) != ssize_t(sizeof count))
        return;
    // Taken after the count, so a signal that comes in between wakes the notifier again.
    const int number = g_signal.exchange(0);
    if (number != 0 && m_onStop)
        m_onStop(number);
}
