#pragma once

#include "convert/CommandRunner.h"

#include <QMutex>
#include <vector>

// The converters one run has going, so that its stop reaches them and no other run's: a run's
// Stop must not end the converters of another window of the same program.
class RunningConverters {
public:
    // Stops every converter listed now, and each one listed from now on as it is listed.
    void stopAll();
    bool stopped() const;

    // For the worker that started the converter, from its start until it was collected: add
    // returns the entry's own number, which remove takes. Neither the handle (-1 for every
    // converter where the system gives no pidfd) nor the pid (free again once collected) is unique.
    quint64 add(int processHandle, qint64 pid);
    void remove(quint64 entry);

private:
    struct Entry {
        quint64 number;
        int processHandle;
        qint64 pid;
    };
    mutable QMutex m_lock;
    std::vector<Entry> m_entries;
    quint64 m_lastNumber = 0;
    bool m_stopped = false;
};

// How a run waits for its converters: the worker thread that started one sleeps until it has
// ended, and a stop of the run ends it at once. Returns the runner's result (the exit code, or
// the start failure's number) and tells how it ended through the command. Virtual so that a test
// can act at the moment a converter ends.
class ConverterWait {
public:
    explicit ConverterWait(RunningConverters* running = nullptr) : m_running(running) {}
    virtual ~ConverterWait() = default;
    virtual int probe(const ConverterProcess::Command& command) { return ConverterProcess::runToEnd(command, m_running); }
    virtual int encode(const ConverterProcess::Command& command) { return ConverterProcess::runToEnd(command, m_running); }

private:
    RunningConverters* m_running;
};
