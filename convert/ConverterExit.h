#pragma once

#include <sys/wait.h>

// How a converter's process ended. A single exit code cannot tell a converter that exited with
// 137 from one killed by signal 9 (both read 137 as 128 + signal), nor a start failure from an
// exit, so the kind is kept apart from the number. The runner fills it; the failure reason of an
// encode reads it. Until then it is Unseen: an end nobody saw (the status was collected elsewhere,
// as the program's last moments do) proves nothing, so it never passes for a clean exit.
struct ConverterExit {
    enum Kind { Exited, Signalled, NotStarted, Unseen };
    Kind kind = Unseen;
    int code = 0; // the exit code, the signal number, or the errno of the failed start

    static ConverterExit exited(int exitCode) { return {Exited, exitCode}; }
    static ConverterExit signalled(int signalNumber) { return {Signalled, signalNumber}; }
    static ConverterExit notStarted(int errnoValue) { return {NotStarted, errnoValue}; }
    static ConverterExit unseen() { return {Unseen, 0}; }
    // From a waitpid() status.
    static ConverterExit fromWaitStatus(int status)
    {
        if (WIFSIGNALED(status))
            return signalled(WTERMSIG(status));
        return exited(WIFEXITED(status) ? WEXITSTATUS(status) : status);
    }
};
