#pragma once

#include "convert/ListSummary.h"
#include "convert/SizeEstimate.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <optional>

class QThread;

// Reckons the list's summary on a thread of its own, so that reading the headers of a long list
// never keeps the window from answering. Only the newest request counts: one in work is abandoned
// at its next source when another comes, and what it found is dropped.
class ListSummaryThread final : public QObject {
    Q_OBJECT
public:
    explicit ListSummaryThread(QObject* parent = nullptr);
    // Abandons the request in work and waits for its thread, which ends at its next source.
    ~ListSummaryThread() override;

    void request(SummaryRequest request);
    // The newest summary when nothing newer was asked for since; else nothing.
    std::optional<ListSummary> current() const;
    // The sources' facts read so far, for a summary made on the caller's thread.
    SizeEstimates& estimates() { return m_estimates; }

Q_SIGNALS:
    // The summary of the newest request, on the thread that owns this object.
    void ready(const ListSummary& summary);

private:
    void startNext();
    void finishWork();

    SizeEstimates m_estimates;
    std::optional<SummaryRequest> m_waiting;
    std::unique_ptr<QThread> m_thread;
    std::atomic<quint64> m_newest{0};
    quint64 m_inWork = 0;
    // Written by the thread, read once it has finished.
    ListSummary m_found;
    std::optional<ListSummary> m_current;
};
