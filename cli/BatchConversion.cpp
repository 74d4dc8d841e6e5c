#include "cli/BatchConversion.h"

#include "cli/OutputLayout.h"
#include "cli/StatusLine.h"
#include "cli/TerminalOutput.h"
#include "common/ErrorReport.h"
#include "convert/ConversionEngine.h"
#include "convert/ConversionRules.h"
#include "convert/ConversionSetup.h"
#include "convert/ConverterLocation.h"
#include "convert/ExistingResults.h"
#include "convert/OutputNames.h"
#include "convert/WorkFolder.h"

#include <QHash>
#include <optional>

class BatchConversion::State {
public:
    // Report lines name outputs by full path, whatever the folder was called on the command line.
    static CommandLine::ConvertOptions withAbsoluteFolder(CommandLine::ConvertOptions options)
    {
        if (!options.outputFolder.isEmpty())
            options.outputFolder = CommandLine::absolutePaths({options.outputFolder}).value(0, options.outputFolder);
        return options;
    }

    State(const CommandLine::ConvertOptions& given, const ExpandedSources& expanded, TerminalOutput& output)
        : options(withAbsoluteFolder(given)), sources(expanded.paths), subfolders(expanded.subfolders), output(output)
    {
        // Every name is given out, in list order, before any job starts: which job reaches a
        // source first must not decide which of two same-named clips gets " (2)". So a re-run
        // gives the same names, which --skip-existing relies on.
        QStringList wanted;
        for (qsizetype index = 0; index < sources.size(); ++index) {
            setup.sources.add(sources.at(index));
            wanted.append(outputPathOf(int(index)));
        }
        // A source whose own whole MP4 is there keeps its name, whichever same-named source comes
        // first in the list this time; the others are named around it.
        if (options.skipExisting)
            proven = ExistingResults::provenResults(sources, wanted);
        outputs = ExistingResults::namesAround(wanted, proven);
        setup.wantProgress = output.showsStatus();
    }

    // The converter and the work folder, looked up once for every source. Without them the sources
    // still get their report lines, which say why.
    void prepare()
    {
        if (const Expected<QString> converter = ConverterLocation::locate())
            setup.converter = *converter;
        else
            output.message(converter.failure().description());
        // A dry run neither makes the work folder nor sweeps it: its probes report into memory.
        if (options.dryRun) {
            if (const Expected<void> checked = WorkFolder::check())
                setup.reportsInMemory = true;
            else
                output.message(checked.failure().description());
        } else if (const Expected<QString> folder = WorkFolder::prepare()) {
            setup.workFolder = *folder;
        } else {
            output.message(folder.failure().description());
        }
    }

    QString outputPathOf(int index) const
    {
        const bool toFolder = options.save == CommandLine::SaveChoice::OutputFolder;
        const QString folder =
            options.keepFolders ? OutputLayout::below(options.outputFolder, subfolders.value(index)) : options.outputFolder;
        return ConversionRules::outputPath(sources.at(index), toFolder, !toFolder, folder, {});
    }

    ConversionEngine::Hooks hooks()
    {
        ConversionEngine::Hooks hooks;
        hooks.quality = [this] { return qint32(options.quality); };
        // A failed step is said on standard error with the source it concerns, and the source's
        // line gives the reason.
        hooks.failed = [this](int index, const StepFailure& failure) {
            output.message(sources.at(index) + QStringLiteral(": ") + failure.failure.description());
        };
        hooks.finished = [this](int, const SourceResult& result) { output.reportLine(ConvertReport::reportLine(result)); };
        if (options.skipExisting)
            hooks.leftAlone = [this](int index) {
                return ExistingResults::leftAlone(sources.at(index), outputs.at(index), proven.contains(index));
            };
        // The mirrored folders are made only for a source that is about to be written; a dry run
        // meets what making them and writing there would meet, and makes nothing.
        if (options.keepFolders) {
            hooks.prepareOutput = [this](int index, const QString&) {
                return OutputLayout::makeSubfolders(options.outputFolder, subfolders.value(index), &madeFolders);
            };
            hooks.checkOutput = [this](int index, const QString& outputPath) {
                return OutputLayout::checkOutput(options.outputFolder, subfolders.value(index), outputPath);
            };
        }
        return hooks;
    }

    const CommandLine::ConvertOptions options;
    const QStringList sources;
    const QStringList subfolders; // below the output folder, by index, for --keep-folders
    QStringList outputs;          // the MP4 each source gets, by index
    QHash<int, QString> proven;   // with --skip-existing: the sources whose own whole MP4 is there
    OutputLayout::MadeFolders madeFolders;
    TerminalOutput& output;
    ConversionSetup setup;
    QMutex engineLock; // an interruption may come from a worker that met a closed report
    std::optional<ConversionEngine> engine;
};

BatchConversion::BatchConversion(const CommandLine::ConvertOptions& options, const ExpandedSources& sources,
                                 TerminalOutput& output)
    : m_state(std::make_unique<State>(options, sources, output))
{}

BatchConversion::~BatchConversion() = default;

void BatchConversion::interrupt()
{
    State& state = *m_state;
    state.setup.requestStop();
    const QMutexLocker locker(&state.engineLock);
    if (state.engine)
        state.engine->stop();
}

ConvertReport::Totals BatchConversion::run()
{
    State& state = *m_state;
    QElapsedTimer clock;
    clock.start();
    state.prepare();
    {
        const QMutexLocker locker(&state.engineLock);
        state.engine.emplace(state.setup, state.sources, state.outputs, state.hooks());
    }
    ConversionEngine& engine = *state.engine;
    engine.setPlanOnly(state.options.dryRun);
    engine.setRunMessage([&](const QString& message) { state.output.message(message); });
    engine.run(state.options.jobs, [&] {
        if (state.output.showsStatus())
            state.output.status(StatusLine::text(engine.snapshot(), state.output.statusWidth()));
    });
    // A folder mirrored for a source that then got no MP4 would be an empty folder for nothing.
    state.madeFolders.removeEmpty();

    ConvertReport::Totals totals;
    for (const SourceResult& result : engine.results())
        totals.count(result.status);
    totals.elapsedMs = clock.elapsed();
    totals.interrupted = state.setup.stopRequested();
    totals.dryRun = state.options.dryRun;
    return totals;
}
