#include "app/ui/Application.h"
#include "app/ui/BusCheck.h"
#include "cli/CommandLine.h"
#include "cli/ConvertWithoutWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Help, version and usage errors are answered before Qt starts, so they need no display.
    const CommandLine::Parsed command = CommandLine::FromProcess(argc, argv);
    if (command.mode == CommandLine::Mode::Convert)
        return ConvertWithoutWindow(argc, argv, command);
    if (command.mode != CommandLine::Mode::Window && command.mode != CommandLine::Mode::WindowWithPaths)
        return CommandLine::AnswerWithoutWindow(command);

    (void)BusCheck::SetAsideSilentSessionBus(BusCheck::kAnswerTimeoutMs);
    // Qt sees only the program name: a file argument such as "-reverse" is a file, not Qt's option.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    return RunClipwend(application, command.paths);
}
