#pragma once

#include "cli/CommandLine.h"

#include <QString>

// What the command line's parser is given in its tests, and how its usage errors read.
namespace CommandLineChoices {

// Stored choices unlike the window's defaults, so a test sees where a value came from.
inline CommandLine::Defaults storedChoices()
{
    CommandLine::Defaults defaults;
    defaults.quality = QStringLiteral("70");
    defaults.saveToFolder = QStringLiteral("True");
    defaults.saveBesideSource = QStringLiteral("False");
    defaults.outputFolder = QStringLiteral("/stored/");
    defaults.processorCores = 3;
    return defaults;
}

inline QString usage(const char* error) { return QString::fromUtf8(error); }

} // namespace CommandLineChoices
