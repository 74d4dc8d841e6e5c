#include "convert/CommandRunner.h"

#include "convert/ChildProcess.h"
#include "convert/ConverterWait.h"

namespace ConverterProcess {

int runToEnd(const Command& command, RunningConverters* running)
{
    ChildProcess child;
    if (const int error = child.start(command.arguments, command.stderrFd, command.inputFd, command.outputFd)) {
        if (command.exit)
            *command.exit = ConverterExit::notStarted(error);
        return ChildProcess::kStartFailureBase + error;
    }
    const quint64 listed = running ? running->add(child.processHandle(), child.pid()) : 0;
    child.waitToEnd();
    // Taken off the list before the child's handle is closed, so a stop never signals a handle
    // that names something else by then.
    if (running)
        running->remove(listed);
    if (command.exit)
        *command.exit = child.exit();
    return child.exitCode();
}

} // namespace ConverterProcess
