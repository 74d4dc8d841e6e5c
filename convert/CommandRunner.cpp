#include "convert/CommandRunner.h"

#include "common/EventYield.h"
#include "common/MainPaths.h"
#include "common/TextNumbers.h"
#include "convert/ChildProcess.h"
#include "convert/ProgressDisplay.h"

#include <QCoreApplication>
#include <csignal>

namespace Shell32 {
namespace {

int g_tickMilliseconds = 100;

// Read when it is shown, so that it is in the language loaded by then.
QString progressBarText() { return QCoreApplication::translate("ConversionRun", "Progress Bar"); }
const QString kPleaseWait = QStringLiteral("Please wait.. ");

// Waits one tick at a time while the window's events run, until the child has ended; afterTick
// runs once per tick. A tick is cut short when the child ends, and the tick in which it ended is
// the last: the child's end is never waited for longer than it takes.
template <typename AfterTick>
void waitInTicks(ChildProcess& child, AfterTick&& afterTick)
{
    for (;;) {
        const bool endedBefore = child.hasEnded();
        Main::DoEvents();
        if (!endedBefore)
            child.waitWhileEventsRun(g_tickMilliseconds);
        afterTick();
        if (endedBefore || child.hasEnded())
            return;
    }
}

// 0 when the child started; else the start failure's result, told to the caller too.
int startChild(ChildProcess& child, const Command& command)
{
    const int error = child.start(command.arguments, command.stderrFd, command.inputFd, command.outputFd);
    if (error && command.exit)
        *command.exit = ConverterExit::notStarted(error);
    return error ? ChildProcess::kStartFailureBase + error : 0;
}

int ended(const ChildProcess& child, const Command& command)
{
    if (command.exit)
        *command.exit = child.exit();
    return child.exitCode();
}

} // namespace

void SetTickMilliseconds(int milliseconds) { g_tickMilliseconds = milliseconds; }

double CreepingValue(qint32 tick, qint32 startValue, qint32 count)
{
    const qint32 k = (tick - 50) / 150;
    const qint32 step = TextNumbers::ToInt32(100.0 / count / 10.0);
    const qint32 cap = TextNumbers::ToInt32(100.0 / count + startValue - step);
    const double target = double(k) * step + startValue;
    return target >= cap ? double(cap) : target;
}

int RunAndWait(const Command& command, ProgressDisplay& bar)
{
    ChildProcess child;
    if (const int failure = startChild(child, command))
        return failure;

    qint32 tick = 0;
    waitInTicks(child, [&] {
        bar.setProgressText(kPleaseWait + QString::number(tick));
        ++tick;
    });
    bar.setProgressText(progressBarText());
    return ended(child, command);
}

int RunWatched(const Command& command, const std::function<void()>& afterTick, const std::function<bool()>& stop)
{
    ChildProcess child;
    if (const int failure = startChild(child, command))
        return failure;

    // A stop that came while the converter was being started ends it before its first tick.
    bool stopped = stop();
    if (stopped)
        child.signal(SIGTERM);
    waitInTicks(child, [&] {
        if (!stopped && stop()) {
            child.signal(SIGTERM);
            stopped = true;
        }
        afterTick();
    });
    return ended(child, command);
}

int RunToEnd(const Command& command)
{
    ChildProcess child;
    if (const int failure = startChild(child, command))
        return failure;
    child.waitToEnd();
    return ended(child, command);
}

int RunAndWaitWithProgress(const Command& command, ProgressDisplay* bar, const QString& baseText, qint32 startValue, qint32 count)
{
    ChildProcess child;
    if (const int failure = startChild(child, command))
        return failure;

    const QString counterPrefix = baseText.isEmpty() ? kPleaseWait : baseText + QStringLiteral(", ") + kPleaseWait;
    qint32 tick = 0;
    waitInTicks(child, [&] {
        if (!bar)
            return;
        ++tick;
        if (tick >= 50) {
            bar->setProgressText(counterPrefix + QString::number(tick - 50));
            if ((tick - 50) % 150 == 0)
                bar->setProgressValue(CreepingValue(tick, startValue, count));
            Main::DoEvents();
        }
    });
    if (bar)
        bar->setProgressText(baseText.isEmpty() ? progressBarText() : baseText);
    return ended(child, command);
}

} // namespace Shell32
