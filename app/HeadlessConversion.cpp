/*
 * Answers the parsed command line without a window; argc and argv go unused.
 */
#include "app/HeadlessConversion.h"

int ConvertWithoutWindow(int argc, char* argv[], const CommandLine::Parsed& command)
{
    (void)argc;
    (void)argv;
    return CommandLine::AnswerWithoutWindow(command);
}
