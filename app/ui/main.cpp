#include "app/ui/Application.h"
#include "app/ui/BusCheck.h"
#include "cli/CommandLine.h"
#include "cli/ConvertWithoutWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Help, version and usage errors are answered before Qt starts, so they need no display.
    const CommandLine::Parsed command = CommandLine::fromProcess(argc, argv);
    if (command.mode == CommandLine::Mode::Convert)
        return convertWithoutWindow(argc, argv, command);
    if (command.mode != CommandLine::Mode::Window && command.mode != CommandLine::Mode::WindowWithPaths)
        return CommandLine::answerWithoutWindow(command);

    (void)BusCheck::setAsideSilentSessionBus(BusCheck::kAnswerTimeoutMs);
    // Qt sees only the program name: a file argument such as "-reverse" is a file, not Qt's option.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    return runClipwend(application, command.paths);
}
