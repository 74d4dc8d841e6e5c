#pragma once

#include "convert/ConverterExit.h"

#include <QString>
#include <QStringList>

class RunningConverters;

// Starts a converter and blocks the calling thread until it has ended: a run waits on worker
// threads, never on the window's.
namespace ConverterProcess {

// The child's argument vector (program first), where its error stream goes (-1: nowhere), an
// open input it reads as ChildProcess::inputPath() and an open output it writes as
// ChildProcess::outputPath() (-1: none), and where to tell how it ended (null: only the exit code
// is wanted).
struct Command {
    QStringList arguments;
    int stderrFd = -1;
    int inputFd = -1;
    int outputFd = -1;
    ConverterExit* exit = nullptr;
};

// The exit code; or -2147221504 + errno at once when it cannot start. While it runs the converter
// is listed in running (when given), so that a stop of the run ends it.
int runToEnd(const Command& command, RunningConverters* running = nullptr);

} // namespace ConverterProcess
