#pragma once

#include "common/UniqueFd.h"
#include "convert/ConverterExit.h"

#include <QStringList>
#include <memory>
#include <sys/types.h>

// One started converter process. It is started from an argument vector, so no shell ever reads
// a path; stdin and stdout are /dev/null, stderr goes to the file descriptor the caller gives
// (or /dev/null), and an input and an output the caller opened can be handed over as descriptors
// kInputFd and kOutputFd. The end of the child is signalled through a pidfd, so a waiter can wake
// the moment it ends. Destroying a process that still runs leaves it running, and its exit status
// is collected in the background so no zombie is left behind; only a stop of the whole program
// stops converters.
class ChildProcess {
public:
    // The result of a start that failed: the base of application-defined error numbers plus errno.
    static constexpr int kStartFailureBase = -2147221504;

    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Sends the signal to every converter that runs now and has not been collected; stopAllAndWait
    // stops them through it. Safe from any thread; not from a signal handler.
    static void signalAll(int signalNumber);
    // Stops every converter that runs now and waits until they have ended: SIGTERM first, SIGKILL
    // for those still running after graceMs. For the program's last moments, so that no converter
    // writes on after the program's unfinished files are removed: their ends are collected here,
    // and their owners see them as ended without a status (ConverterExit::Unseen, a failure).
    // Nothing is published from its start on (UnfinishedFiles::stopPublishing), and no converter
    // starts afterwards (start() fails with ECANCELED). Not from a signal handler.
    static void stopAllAndWait(int graceMs);
    // Sends the signal to one child by its handle (a pidfd, which names it even once collected) or,
    // without one, by its pid while that has not been collected. Safe from any thread.
    static void sendSignal(int processHandle, qint64 pid, int signalNumber);

    // The descriptor an input handed to start() has in the child, and the name it reads it by.
    static constexpr int kInputFd = 3;
    static QString inputPath();
    // The same for an output: the child writes the file the caller created, and a name in a folder
    // that others may write to is never opened by the child, so nobody can swap it for a link.
    // Opening /dev/fd/N reopens that very file, so a converter that reads its output back (the
    // index moved to the front) reads the same file too.
    static constexpr int kOutputFd = 4;
    static QString outputPath();

    // Starts arguments[0] with the whole vector as its argv. Returns 0, or the errno of the failure.
    int start(const QStringList& arguments, int stderrFd = -1, int inputFd = -1, int outputFd = -1);

    // Sends the signal to this child alone, e.g. to stop one run's converter while other runs go
    // on; nothing once it has ended.
    void signal(int signalNumber);

    // What sendSignal names this child by: its pidfd (-1 without one) and its pid.
    int processHandle() const { return m_pidFd.get(); }
    qint64 pid() const { return m_pid; }

    // True once the child has ended (and its status was collected). Never blocks.
    bool hasEnded();
    // Blocks the calling thread until the child has ended and its status was collected.
    void waitToEnd();
    // The exit code: the program's own, or 128 + the signal that ended it, or kUnseenExitCode
    // when its end was collected elsewhere and so cannot be told.
    static constexpr int kUnseenExitCode = -1;
    int exitCode() const { return m_exitCode; }
    // How it ended, with a signal told apart from an exit code; valid once it has ended.
    ConverterExit exit() const { return m_exit; }

private:
    pid_t m_pid = -1;
    UniqueFd m_pidFd;
    bool m_ended = false;
    int m_exitCode = kUnseenExitCode;
    ConverterExit m_exit;
};
