#pragma once

#include "cli/CommandLine.h"
#include "cli/ConvertReport.h"
#include "cli/SourceList.h"

#include <QStringList>
#include <memory>

class TerminalOutput;

// Converting without a window: the conversion engine the window's run uses converts the sources
// (the same scheduler, probe, quality rule, output naming, same-file guard, temporary output and
// encode); this adds the command line's options around it. A line per source goes to standard
// output as it finishes; on a terminal a status line shows the progress.
class BatchConversion {
public:
    BatchConversion(const CommandLine::ConvertOptions& options, const ExpandedSources& sources, TerminalOutput& output);
    ~BatchConversion();

    // Converts everything, or until interrupt(); needs a QCoreApplication, whose events it runs
    // until the engine has ended.
    ConvertReport::Totals run();
    // The engine's stop: starts no further source and stops the converters that run. Safe from any
    // thread, also before run().
    void interrupt();
    // After run(): the MP4s' estimated size and the free space where they go ("the MP4 files need
    // about 4.2 GB; 118 GB free in /media/x"), the dry run's second line after its summary.
    QString estimatedSizes() const;

    class State;

private:
    std::unique_ptr<State> m_state;
};
