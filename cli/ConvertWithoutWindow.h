#pragma once

#include "cli/CommandLine.h"

// `clipwend --convert`: converts without a window, several sources at once, with one report line
// per source on standard output and messages on standard error. Needs no display. Returns the
// exit status.
int convertWithoutWindow(int argc, char* argv[], const CommandLine::Parsed& command);
