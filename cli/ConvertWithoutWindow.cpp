#include "cli/ConvertWithoutWindow.h"

#include "cli/BatchConversion.h"
#include "cli/TerminalOutput.h"
#include "common/UniqueFd.h"
#include "convert/UnfinishedFiles.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSocketNotifier>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

int ConvertWithoutWindow(int argc, char* argv[], const CommandLine::Parsed& command)
{
    (void)argc;
    // Ctrl+C, SIGTERM, a closed terminal (SIGHUP) and SIGQUIT are taken from a descriptor in the event loop rather than in a
    // handler, so stopping can do real work: stop the converters, let their temporary files go, print the summary. Blocked before
    // any thread starts, so every thread inherits the mask; converters start with a clean mask of their own.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    sigaddset(&stopSignals, SIGQUIT);
    ::pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A reader that goes away (`| head`) must not kill us before the converters are stopped and
    // their temporary files removed; a failed write says it instead.
    std::signal(SIGPIPE, SIG_IGN);
    const UniqueFd signals(::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK));

    int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);
    // Scripts read the report lines: their numbers ("4.4 s of 10.0 s") take one form whatever the
    // user's locale, as their words stay English.
    QLocale::setDefault(QLocale::c());
    TerminalOutput output(!command.convert.quiet);
    // The walk asks between folders whether a stop signal waits, without taking it: the event loop
    // below takes it and stops the batch before it starts.
    int closedFolders = 0;
    AddFolder::WalkControl walk;
    walk.stopRequested = [&] {
        pollfd pending{signals.get(), POLLIN, 0};
        return ::poll(&pending, 1, 0) > 0;
    };
    walk.unreadableFolder = [&](const QString& folder, const QString& reason) {
        ++closedFolders;
        output.message(folder + QStringLiteral(": ") + reason);
    };
    const ExpandedSources sources = ExpandSources(
        command.paths, [&](const QString& description) { output.message(description); }, walk);
    BatchConversion batch(command.convert, sources, output);
    if (sources.stopped)
        batch.interrupt();
    bool reportClosed = false;
    output.setOnReportClosed([&] {
        reportClosed = true;
        batch.interrupt();
    });
    QSocketNotifier stopRequests(signals.get(), QSocketNotifier::Read);
    QObject::connect(&stopRequests, &QSocketNotifier::activated, &application, [&] {
        signalfd_siginfo info{};
        while (::read(signals.get(), &info, sizeof info) == ssize_t(sizeof info)) {}
        batch.interrupt();
    });
    const ConvertReport::Totals totals = batch.run();

    UnfinishedFiles::RemoveAll();
    output.endStatus();
    output.plainMessage(ConvertReport::SummaryLine(totals));
    if (reportClosed)
        return CommandLine::ExitReportClosed;
    if (totals.interrupted)
        return CommandLine::ExitInterrupted;
    // A folder that could not be read may have held sources: that run did not convert everything.
    return totals.partial + totals.unreadable + totals.failed + totals.stopped + closedFolders == 0
        ? CommandLine::ExitAllConverted
        : CommandLine::ExitSomeNotConverted;
}
