#include "FirstPaint.h"

#include "PeakMemory.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Watches the whole program: the window's own surface may never be painted when a page that
// scrolls covers it, so the first paint of anything inside the window counts.
class FirstPaintWatcher final : public QObject {
public:
    explicit FirstPaintWatcher(QWidget& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_seen)
            return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &m_window)
            return false;
        m_seen = true;
        const bool idle = qEnvironmentVariable("BENCH_MODE") == QLatin1String("idle");
        // Queued, so the paint that triggered this has been completed and flushed first.
        QTimer::singleShot(idle ? 1000 : 0, [idle] {
            if (idle)
                std::printf("%ld\n", peakResidentKilobytes());
            std::fflush(nullptr);
            ::_exit(0);
        });
        return false;
    }

private:
    QWidget& m_window;
    bool m_seen = false;
};

} // namespace

void endAfterFirstPaint(QWidget& window) { qApp->installEventFilter(new FirstPaintWatcher(window)); }
