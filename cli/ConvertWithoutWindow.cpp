#include "cli/ConvertWithoutWindow.h"

#include "cli/BatchConversion.h"
#include "cli/TerminalOutput.h"
#include "common/StopSignals.h"
#include "convert/UnfinishedFiles.h"

#include <QCoreApplication>
#include <QLocale>
#include <csignal>

int convertWithoutWindow(int argc, char* argv[], const CommandLine::Parsed& command)
{
    (void)argc;
    // A reader that goes away (`| head`) must not kill us before the converters are stopped and
    // their temporary files removed; a failed write says it instead.
    std::signal(SIGPIPE, SIG_IGN);

    int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);
    // Scripts read the report lines: their numbers ("4.4 s of 10.0 s") take one form whatever the
    // user's locale, as their words stay English.
    QLocale::setDefault(QLocale::c());
    // Ctrl+C, SIGTERM, a closed terminal (SIGHUP) and SIGQUIT reach the event loop, so stopping can
    // do real work: stop the converters, let their temporary files go, print the summary.
    BatchConversion* running = nullptr;
    const StopSignals stopSignals([&](int) {
        if (running)
            running->interrupt();
    });
    TerminalOutput output(!command.convert.quiet);
    // The walk asks between folders whether a stop signal waits, without taking it: the event loop
    // takes it once the batch runs, which a stop during the walk has interrupted before it starts.
    // A folder closed to us, or one the walk failed on (a path longer than the system takes), may
    // have held sources that are now neither converted nor named: the run did not convert all.
    int foldersNotRead = 0;
    FolderWalk::WalkControl walk;
    walk.stopRequested = [&] { return stopSignals.pending(); };
    walk.unreadableFolder = [&](const QString& folder, const QString& reason) {
        ++foldersNotRead;
        output.message(folder + QStringLiteral(": ") + reason);
    };
    const ExpandedSources sources = expandSources(
        command.paths,
        [&](const QString& description) {
            ++foldersNotRead;
            output.message(description);
        },
        walk);
    BatchConversion batch(command.convert, sources, output);
    running = &batch;
    if (sources.stopped)
        batch.interrupt();
    bool reportClosed = false;
    output.setOnReportClosed([&] {
        reportClosed = true;
        batch.interrupt();
    });
    const ConvertReport::Totals totals = batch.run();

    UnfinishedFiles::removeAll();
    output.endStatus();
    output.plainMessage(ConvertReport::summaryLine(totals));
    if (totals.dryRun)
        output.message(batch.estimatedSizes());
    if (reportClosed)
        return CommandLine::ExitReportClosed;
    if (totals.interrupted)
        return CommandLine::ExitInterrupted;
    return totals.tally.partial + totals.tally.notConverted() + foldersNotRead == 0 ? CommandLine::ExitAllConverted
                                                                                    : CommandLine::ExitSomeNotConverted;
}
