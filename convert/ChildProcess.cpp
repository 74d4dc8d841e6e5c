#include "convert/ChildProcess.h"

#include "common/Paths.h"
#include "common/ProcessWideSet.h"
#include "common/SystemCalls.h"
#include "convert/UnfinishedFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0)); // the kernel sets close-on-exec on pidfds
#else
    (void)pid;
    return -1;
#endif
}

// The converters that run now, for a stop of them all, which may come from an exit handler. A
// pid is taken out under the same lock as it is collected, so a signal never reaches a process
// that merely got a recycled pid.
ProcessWideSet<pid_t>& runningConverters()
{
    static auto* const converters = new ProcessWideSet<pid_t>;
    return *converters;
}
QMutex& g_runningLock = runningConverters().lock;
// Set, under the lock, once the program has begun its last moments: no converter starts after
// that, so none can outlive the stop that ends the others.
bool g_ending = false;
QSet<pid_t>& running() { return runningConverters().items; }

// Collects every listed converter that has ended; true when none is left.
bool collectEnded()
{
    const QMutexLocker locker(&g_runningLock);
    for (auto pid = running().begin(); pid != running().end();) {
        int status = 0;
        if (retryOnInterrupt([&] { return ::waitpid(*pid, &status, WNOHANG); }) != 0)
            pid = running().erase(pid);
        else
            ++pid;
    }
    return running().isEmpty();
}

// Collects the exit status of a child that nobody waits for any more, once it has ended.
void reapInBackground(pid_t pid, UniqueFd pidFd)
{
    // Without a pidfd or an event loop there is nothing to wake us; the child is reparented to
    // init when the program ends.
    if (!pidFd.isOpen() || !QCoreApplication::instance())
        return;
    auto* notifier = new QSocketNotifier(pidFd.get(), QSocketNotifier::Read, QCoreApplication::instance());
    auto kept = std::make_shared<UniqueFd>(std::move(pidFd));
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pid, kept] {
        notifier->setEnabled(false);
        int status = 0;
        {
            const QMutexLocker locker(&g_runningLock);
            if (::waitpid(pid, &status, WNOHANG) != 0)
                running().remove(pid);
        }
        kept->reset();
        notifier->deleteLater();
    });
}

// A descriptor to hand over that is itself one of the child's numbers 0 to kOutputFd could be
// replaced by an earlier hand-over before it is copied; such a one is handed over from a copy
// above them, which copy keeps open. False (errno set) when no copy can be made.
bool moveAboveHandOvers(int& fd, UniqueFd& copy)
{
    if (fd < 0 || fd > ChildProcess::kOutputFd)
        return true;
    copy.reset(::fcntl(fd, F_DUPFD_CLOEXEC, ChildProcess::kOutputFd + 1));
    fd = copy.get();
    return copy.isOpen();
}

} // namespace

void ChildProcess::signalAll(int signalNumber)
{
    const QMutexLocker locker(&g_runningLock);
    for (const pid_t pid : std::as_const(running()))
        ::kill(pid, signalNumber);
}

void ChildProcess::sendSignal(int processHandle, qint64 pid, int signalNumber)
{
#ifdef SYS_pidfd_send_signal
    if (processHandle >= 0) {
        ::syscall(SYS_pidfd_send_signal, processHandle, signalNumber, nullptr, 0);
        return;
    }
#endif
    (void)processHandle;
    // By pid only while it is still uncollected, under the lock its collection takes.
    const QMutexLocker locker(&g_runningLock);
    if (running().contains(pid_t(pid)))
        ::kill(pid_t(pid), signalNumber);
}

void ChildProcess::stopAllAndWait(int graceMs)
{
    // A converter that does not end on SIGTERM within the grace is killed; one that does not even
    // die then (stuck in the kernel) is given up on, since it can no longer write anything new.
    constexpr int kAfterKillMs = 5000;
    // Before any converter is stopped: one that closes its file properly on SIGTERM, collected
    // here so that its worker cannot see how it ended, must not have that file published.
    UnfinishedFiles::stopPublishing();
    {
        const QMutexLocker locker(&g_runningLock);
        g_ending = true;
    }
    signalAll(SIGTERM);
    QElapsedTimer clock;
    clock.start();
    bool killed = false;
    while (!collectEnded()) {
        if (!killed && clock.elapsed() >= graceMs) {
            signalAll(SIGKILL);
            killed = true;
        }
        if (killed && clock.elapsed() >= graceMs + kAfterKillMs)
            return;
        ::usleep(5'000);
    }
}

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_ended && !hasEnded())
        reapInBackground(m_pid, std::move(m_pidFd));
}

void ChildProcess::signal(int signalNumber)
{
    if (m_pid <= 0 || m_ended)
        return;
#ifdef SYS_pidfd_send_signal
    // The pidfd names this child even if its pid was collected elsewhere and given out again.
    if (m_pidFd.isOpen()) {
        ::syscall(SYS_pidfd_send_signal, m_pidFd.get(), signalNumber, nullptr, 0);
        return;
    }
#endif
    ::kill(m_pid, signalNumber);
}

QString ChildProcess::inputPath() { return QStringLiteral("/dev/fd/") + QString::number(kInputFd); }

QString ChildProcess::outputPath() { return QStringLiteral("/dev/fd/") + QString::number(kOutputFd); }

int ChildProcess::start(const QStringList& arguments, int stderrFd, int inputFd, int outputFd)
{
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return ENOENT;

    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(arguments.size()));
    for (const QString& argument : arguments)
        bytes.push_back(Paths::nativePath(argument));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    UniqueFd stderrCopy, inputCopy, outputCopy;
    if (!moveAboveHandOvers(stderrFd, stderrCopy) || !moveAboveHandOvers(inputFd, inputCopy)
        || !moveAboveHandOvers(outputFd, outputCopy))
        return errno;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (stderrFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inputFd, kInputFd);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, kOutputFd);

    // The converter starts with a clean signal state, whatever the window's thread has blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int result = ECANCELED;
    {
        // Started and listed under one lock: a stop of them all either finds it listed or keeps it
        // from starting.
        const QMutexLocker locker(&g_runningLock);
        if (!g_ending) {
            result = ::posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
            if (result == 0)
                running().insert(pid);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0)
        return result;

    m_pid = pid;
    m_pidFd.reset(openPidFd(pid));
    return 0;
}

bool ChildProcess::hasEnded()
{
    if (m_ended || m_pid <= 0)
        return true;
    int status = 0;
    pid_t done = 0;
    {
        const QMutexLocker locker(&g_runningLock);
        done = retryOnInterrupt([&] { return ::waitpid(m_pid, &status, WNOHANG); });
        if (done != 0)
            running().remove(m_pid);
    }
    if (done == 0)
        return false;
    if (done == m_pid) {
        m_exit = ConverterExit::fromWaitStatus(status);
        if (WIFEXITED(status))
            m_exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            m_exitCode = 128 + WTERMSIG(status);
    } else {
        // Gone in a way we cannot ask about any more (ECHILD: the program's last moments collected
        // it): it may have been stopped half way, so its end counts as a failure, never as 0.
        m_exit = ConverterExit::unseen();
        m_exitCode = kUnseenExitCode;
    }
    m_ended = true;
    return true;
}

void ChildProcess::waitToEnd()
{
    while (!hasEnded()) {
        if (m_pidFd.isOpen()) {
            // The pidfd turns readable when the child ends; a signal may cut the wait short.
            pollfd end{m_pidFd.get(), POLLIN, 0};
            ::poll(&end, 1, -1);
        } else {
            // Without a pidfd a blocking waitpid would collect the status outside the lock that
            // keeps a stop from signalling a recycled pid; a short sleep is enough here.
            ::usleep(10'000);
        }
    }
}
