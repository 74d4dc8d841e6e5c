#include "cli/BatchConversion.h"

#include "cli/OutputLayout.h"
#include "cli/SpaceReport.h"
#include "cli/StatusLine.h"
#include "cli/TerminalOutput.h"
#include "common/ErrorReport.h"
#include "common/Paths.h"
#include "convert/ConversionEngine.h"
#include "convert/ConversionSetup.h"
#include "convert/ListSummary.h"
#include "convert/RunPlan.h"
#include "convert/RunTally.h"
#include "convert/SizeEstimate.h"

#include <QElapsedTimer>
#include <QEventLoop>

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
        : options(withAbsoluteFolder(given)),
          sources(expanded.paths),
          subfolders(expanded.subfolders),
          output(output),
          engine(setup, hooks())
    {
        setup.wantProgress = output.showsStatus();
    }

    RunRequest request() const
    {
        RunRequest request;
        request.sources = sources;
        request.saveToFolder = options.save == CommandLine::SaveChoice::OutputFolder;
        request.saveBesideSource = !request.saveToFolder;
        request.outputFolder = options.outputFolder;
        if (options.keepFolders) {
            for (qsizetype index = 0; index < sources.size(); ++index)
                request.outputFolderOf.append(OutputLayout::below(options.outputFolder, subfolders.value(index)));
        }
        request.skipConverted = options.skipExisting;
        request.dryRun = options.dryRun;
        request.trashSources = options.trashSource;
        return request;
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
        hooks.finished = [this](int, const SourceResult& result) {
            output.reportLine(ConvertReport::reportLine(result, options.trashSource));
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
        // The engine tells its end from this thread's events, where the run waits for it.
        hooks.ended = [this] {
            if (waiting)
                waiting->quit();
        };
        hooks.tick = [this] {
            if (output.showsStatus())
                output.status(StatusLine::text(engine.snapshot(), output.statusWidth()));
        };
        return hooks;
    }

    // What the MP4s of the plan will take where they go; sources left alone as converted before
    // take nothing.
    ListSummary estimateSizes(const RunPlan& plan)
    {
        SummaryRequest sizes;
        sizes.quality = options.quality;
        for (qsizetype index = 0; index < plan.sources.size(); ++index) {
            if (plan.skipConverted && plan.proven.contains(int(index)))
                continue;
            sizes.sources.append(plan.sources.at(index));
            sizes.outputFolderOf.append(Paths::folderPart(plan.outputs.at(index)));
        }
        SizeEstimates estimates;
        return summarize(sizes, estimates);
    }

    const CommandLine::ConvertOptions options;
    const QStringList sources;
    const QStringList subfolders; // below the output folder, by index, for --keep-folders
    OutputLayout::MadeFolders madeFolders;
    TerminalOutput& output;
    ConversionSetup setup;
    ConversionEngine engine;
    QEventLoop* waiting = nullptr; // while run() waits for the engine
    QString estimatedSizes;
};

BatchConversion::BatchConversion(const CommandLine::ConvertOptions& options, const ExpandedSources& sources,
                                 TerminalOutput& output)
    : m_state(std::make_unique<State>(options, sources, output))
{}

BatchConversion::~BatchConversion() = default;

void BatchConversion::interrupt() { m_state->engine.stop(); }

QString BatchConversion::estimatedSizes() const { return m_state->estimatedSizes; }

ConvertReport::Totals BatchConversion::run()
{
    State& state = *m_state;
    QElapsedTimer clock;
    clock.start();
    // The converter and the work folder are looked up once for every source. Without them the
    // sources still get their report lines, which say why.
    const RunPlan plan = makeRunPlan(state.request());
    for (const std::optional<Failure>& failure : {plan.converterFailure, plan.workFolderFailure}) {
        if (failure)
            state.output.message(failure->description());
    }
    // Told before the first source, and the run goes on: a script decides for itself.
    const ListSummary sizes = state.estimateSizes(plan);
    if (const QString shortage = SpaceReport::shortageSentence(sizes); !shortage.isEmpty())
        state.output.message(QStringLiteral("warning: ") + shortage);
    ConversionEngine& engine = state.engine;
    engine.setPlanOnly(state.options.dryRun);
    engine.setRunMessage([&](const QString& message) { state.output.message(message); });
    // The stop signals and a closed report reach the engine from this loop's events too.
    QEventLoop loop;
    state.waiting = &loop;
    engine.start(plan, state.options.jobs);
    loop.exec();
    state.waiting = nullptr;
    // A folder mirrored for a source that then got no MP4 would be an empty folder for nothing.
    state.madeFolders.removeEmpty();

    ConvertReport::Totals totals;
    totals.tally = RunTally::of(engine.results());
    totals.elapsedMs = clock.elapsed();
    totals.interrupted = engine.stopRequested();
    totals.dryRun = state.options.dryRun;
    totals.trashSources = state.options.trashSource;
    state.estimatedSizes = SpaceReport::sizesSentence(sizes);
    return totals;
}
