#pragma once

#include "convert/ConverterExit.h"

#include <QString>
#include <QStringList>
#include <functional>

class ProgressDisplay;

// Starts a converter and waits for it on the window's thread, one 100 ms tick at a time, while
// the window keeps handling events and the progress bar shows that work is going on. A tick is
// cut short when the child ends, so a quick process costs no waiting; the tick count still paces
// the counter text and the creeping of the bar's value.
namespace Shell32 {

// The child's argument vector (program first), where its error stream goes (-1: nowhere), an
// open input it reads as ChildProcess::InputPath() and an open output it writes as
// ChildProcess::OutputPath() (-1: none), and where to tell how it ended (null: only the exit code
// is wanted).
struct Command {
    QStringList arguments;
    int stderrFd = -1;
    int inputFd = -1;
    int outputFd = -1;
    ConverterExit* exit = nullptr;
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

// The same for a run that shows its own progress: afterTick runs once per tick, and once stop()
// reads true the converter gets SIGTERM (one started after that is stopped at its first tick).
// No text or value of the bar is touched here.
int RunWatched(const Command& command, const std::function<void()>& afterTick, const std::function<bool()>& stop);

// Starts the command and blocks the calling thread until it has ended, for a caller without a
// window. The exit code, or the start failure's number as above.
int RunToEnd(const Command& command);

// The bar's value at a tick of 50 or more whose distance from 50 is a multiple of 150.
double CreepingValue(qint32 tick, qint32 startValue, qint32 count);

// Sets the length of one wait tick in milliseconds (100 unless set). Tests shorten it to walk
// through thousands of ticks quickly; the texts and values depend on the tick count only.
void SetTickMilliseconds(int milliseconds);

} // namespace Shell32
