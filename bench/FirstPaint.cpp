#include "FirstPaint.h"

#include "PeakMemory.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

class FirstPaintWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_seen)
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
    bool m_seen = false;
};

} // namespace

void endAfterFirstPaint(QWidget& window) { window.installEventFilter(new FirstPaintWatcher(&window)); }
