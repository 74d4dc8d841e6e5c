#include "FirstPaint.h"

#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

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
                std::printf("%ld\n", peakResidentKb());
            std::fflush(nullptr);
            ::_exit(0);
        });
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

void EndAfterFirstPaint(QWidget& window) { window.installEventFilter(new FirstPaintWatcher(&window)); }
