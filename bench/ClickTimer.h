#pragma once

#include "filelist/ui/FileListView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

// Clicks on the list's rows as a user's clicks arrive: from outside the window's thread, whatever
// that thread is busy with, queued behind what the run has queued for the window. Each is timed
// from its sending to the end of the list's next paint after the press, the paint that shows it.
class ClickTimer final : public QObject {
public:
    explicit ClickTimer(FileListView& list) : m_viewport(*list.viewport())
    {
        const int visible = std::max(1, m_viewport.height() / std::max(1, list.sizeHintForRow(0)));
        for (int row = 0; row < std::min(visible, list.model()->rowCount()); ++row)
            m_points.append(list.visualRect(list.model()->index(row, 0)).center());
        m_viewport.installEventFilter(this);
    }
    ~ClickTimer() override { stop(); }

    // One click every interval unless the last one is still unanswered.
    void start(std::chrono::milliseconds interval)
    {
        m_sender = std::jthread([this, interval](const std::stop_token& stop) {
            for (int click = 0; !stop.stop_requested(); std::this_thread::sleep_for(interval)) {
                if (m_sentAt.load() >= 0)
                    continue;
                const QPointF point(m_points.at((click++ * 7) % m_points.size()));
                const QPointF global = point; // the list reads only the local position
                m_sentAt = now();
                QCoreApplication::postEvent(
                    &m_viewport,
                    new QMouseEvent(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                QCoreApplication::postEvent(
                    &m_viewport,
                    new QMouseEvent(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            }
        });
    }
    void stop()
    {
        m_sender.request_stop();
        if (m_sender.joinable())
            m_sender.join();
    }
    const std::vector<double>& latenciesMs() const { return m_latenciesMs; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && m_sentAt.load() >= 0) {
            m_pressedAt = m_sentAt.load();
        } else if (event->type() == QEvent::Paint && m_pressedAt >= 0) {
            const qint64 sentAt = std::exchange(m_pressedAt, -1);
            QTimer::singleShot(0, this, [this, sentAt] {
                m_latenciesMs.push_back(double(now() - sentAt) / 1e6);
                m_sentAt = -1; // the next click may go
            });
        }
        return false;
    }

private:
    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    QWidget& m_viewport;
    QList<QPoint> m_points;
    std::atomic<qint64> m_sentAt = -1; // while a click is on its way or unanswered
    qint64 m_pressedAt = -1;           // from its press to the paint after it
    std::vector<double> m_latenciesMs;
    std::jthread m_sender;
};
