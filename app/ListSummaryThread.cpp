/*
 * Runs one summary at a time on a low-priority thread, ordered by a generation counter. Each
 * request raises m_newest and waits in m_waiting; the running summary abandons once the counter
 * has moved on. finishWork, queued back to this thread, publishes only an unabandoned result of
 * the newest generation, then starts whatever waits.
 */
#include "app/ListSummaryThread.h"

#include <QThread>

ListSummaryThread::ListSummaryThread(QObject* parent) : QObject(parent) {}

ListSummaryThread::~ListSummaryThread()
{
    // Raising the counter makes the running summary see a newer generation and end early.
    ++m_newest;
    if (m_thread)
        m_thread->wait();
}

void ListSummaryThread::request(SummaryRequest request)
{
    ++m_newest;
    m_current.reset();
    m_waiting = std::move(request);
    if (!m_thread)
        startNext();
}

std::optional<ListSummary> ListSummaryThread::current() const { return m_current; }

void ListSummaryThread::startNext()
{
    if (!m_waiting)
        return;
    m_inWork = m_newest;
    m_thread.reset(QThread::create([this, request = *std::exchange(m_waiting, std::nullopt), generation = m_inWork] {
        m_found = summarize(request, m_estimates, [this, generation] { return m_newest != generation; });
    }));
    connect(m_thread.get(), &QThread::finished, this, &ListSummaryThread::finishWork, Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
}

void ListSummaryThread::finishWork()
{
    m_thread->wait();
    m_thread.reset();
    if (m_inWork == m_newest && !m_found.abandoned) {
        m_current = m_found;
        Q_EMIT ready(m_found);
    }
    startNext();
}
