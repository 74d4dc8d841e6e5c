#include "cli/CommandLine.h"
#include "cli/ConvertWithoutWindow.h"

// main() of a build without the window (CLIPWEND_GUI=OFF): the command line alone. Asked for the
// window, it says that it has none rather than starting as though it did.
int main(int argc, char* argv[])
{
    const CommandLine::Parsed command = CommandLine::fromProcess(argc, argv);
    switch (command.mode) {
    case CommandLine::Mode::Convert: return convertWithoutWindow(argc, argv, command);
    case CommandLine::Mode::Window:
    case CommandLine::Mode::WindowWithPaths: return CommandLine::answerNoWindow();
    case CommandLine::Mode::Help:
    case CommandLine::Mode::Version:
    case CommandLine::Mode::usageError: break;
    }
    return CommandLine::answerWithoutWindow(command);
}
