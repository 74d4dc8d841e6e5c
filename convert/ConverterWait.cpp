/*
 * Tracks one run's converter processes under one mutex: stopAll sets a flag that never clears and
 * sends SIGTERM to each listed one, and add sends it to any added afterwards.
 */
#include "convert/ConverterWait.h"

#include "convert/ChildProcess.h"

#include <algorithm>

void RunningConverters::stopAll()
{
    const QMutexLocker locker(&m_lock);
    m_stopped = true;
    for (const Entry& entry : m_entries)
        ChildProcess::sendSignal(entry.processHandle, entry.pid, SIGTERM);
}

bool RunningConverters::stopped() const
{
    const QMutexLocker locker(&m_lock);
    return m_stopped;
}

quint64 RunningConverters::add(int processHandle, qint64 pid)
{
    const QMutexLocker locker(&m_lock);
    // The first entry gets 1, and each add takes the next number; remove erases only the entry
    // with that number.
    const quint64 number = ++m_lastNumber;
    m_entries.push_back({number, processHandle, pid});
    // A converter started as the stop came is ended before it does any work.
    if (m_stopped)
        ChildProcess::sendSignal(processHandle, pid, SIGTERM);
    return number;
}

void RunningConverters::remove(quint64 entry)
{
    const QMutexLocker locker(&m_lock);
    std::erase_if(m_entries, [&](const Entry& listed) { return listed.number == entry; });
}
