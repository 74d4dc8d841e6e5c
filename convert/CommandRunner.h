#pragma once

#include <QString>
#include <QStringList>

class ProgressDisplay;

// Starts a converter and waits for it on the window's thread, one 100 ms tick at a time, while
// the window keeps handling events and the progress bar shows that work is going on. A tick is
// cut short when the child ends, so a quick process costs no waiting; the tick count still paces
// the counter text and the creeping of the bar's value.
namespace Shell32 {

// The child's argument vector (program first) and where its error stream goes (-1: nowhere).
struct Command {
    QStringList arguments;
    int stderrFd = -1;
};

// The exit code; or -2147221504 + errno at once, with the bar untouched, when it cannot start.
// The bar reads "Please wait.. " and the tick count while waiting, "Progress Bar" after.
int RunAndWait(const Command& command, ProgressDisplay& bar);

// The same for an encode: from tick 50 on the bar's text is the base text, ", " (when the base
// text is not empty), "Please wait.. " and the tick count minus 50; every 150 ticks the bar's
// value creeps one step towards, but never past, one step short of the file's share. Afterwards
// the text is the base text again ("Progress Bar" when it was empty). bar may be null.
int RunAndWaitWithProgress(const Command& command, ProgressDisplay* bar, const QString& baseText, qint32 startValue,
                           qint32 count);

// The bar's value at a tick of 50 or more whose distance from 50 is a multiple of 150.
double CreepingValue(qint32 tick, qint32 startValue, qint32 count);

// The length of one wait tick in milliseconds: 100. Tests shorten it to walk through thousands
// of ticks quickly; the texts and values depend on the tick count only.
int TickMilliseconds();
void SetTickMilliseconds(int milliseconds);

} // namespace Shell32
