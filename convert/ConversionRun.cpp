/*
 * Drives one Start Converting run from the window: it checks the rows and the output folder, fills
 * the shared setup with converter, work folder and sources, names every output, then hands the
 * sources to a ConversionEngine whose hooks post row news to the window's thread. finish() turns
 * the engine's results into the outcome counts and the summary dialog. Stops go to the setup
 * first, so one asked before the engine exists still reaches it.
 */
#include "convert/ConversionRun.h"

#include "common/BusyPointer.h"
#include "common/Dialogs.h"
#include "common/Paths.h"
#include "convert/ConversionRules.h"
#include "convert/ConverterLocation.h"
#include "convert/ExistingResults.h"
#include "convert/OutputNames.h"
#include "convert/ProgressDisplay.h"
#include "convert/WorkFolder.h"
#include "filelist/FileRows.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

ConversionRun::ConversionRun(ConversionWindow window) : m_window(window), m_procedure(Procedure::StartConverting)
{
    // The window shows row percentages and a bar, so the encodes of this run write their progress.
    m_setup.wantProgress = true;
}

ConversionRun::~ConversionRun() = default;

void ConversionRun::stop()
{
    // Set on the setup first, so the stop holds even when no engine has been made yet.
    m_setup.requestStop();
    if (m_engine)
        m_engine->stop();
}

int ConversionRun::sourcesInWork() const { return m_engine ? int(m_engine->snapshot().running.size()) : 0; }

bool ConversionRun::stopAndWait(int waitMs)
{
    m_setup.requestStop();
    // With no engine there is no worker to wait for, so the answer is true at once.
    return !m_engine || m_engine->stopAndWait(waitMs);
}

void ConversionRun::run()
{
    ReportingProcedure& p = m_procedure;
    // A second click while a run is in progress returns here and leaves that run alone.
    if (p.condition(100, [&] { return m_window.running; }))
        return;
    p.step(102, [&] { m_window.running = true; });

    // Either failed check shows one message and skips converting; the running flag is still
    // cleared at the end.
    bool proceed = true;
    if (p.condition(104, [&] { return m_window.rows.rowCount() == 0; })) {
        p.step(172, [] { Dialogs::current().showMessage(QCoreApplication::translate("ConversionRun", "No files added.")); });
        proceed = false;
    } else if (!p.condition(106, [&] {
                   // The output folder must exist unless results go beside their sources.
                   return Paths::folderExists(m_window.choices.outputFolderText()) || m_window.choices.saveBesideSourceChosen();
               })) {
        p.step(170, [] {
            Dialogs::current().showMessage(
                QCoreApplication::translate("ConversionRun", "Folder does not exist. Please select another folder."));
        });
        proceed = false;
    }

    if (proceed) {
        m_outcome.started = true;
        if (m_window.started)
            m_window.started();
        p.step(110, [&] { m_window.pointer.setMousePointer(Hourglass); });
        // Without a converter every probe reads nothing and every source is listed as unreadable.
        p.step(112, [&] { return assignValue(m_setup.converter, ConverterLocation::locate()); });
        p.step(114, [&] { return assignValue(m_setup.workFolder, WorkFolder::prepare()); });
        QStringList sources;
        p.step(116, [&] {
            // Row positions count from 1, so the source at list index i is row i + 1, which the
            // hooks use when they tell the window.
            for (qint32 position = 1; position <= m_window.rows.rowCount(); ++position)
                sources.append(m_window.rows.rowText(position));
            for (const QString& source : std::as_const(sources))
                m_setup.sources.add(source);
        });
        convert(sources);
        finish();
    }
    // Reached on every path past the first check, so the window can start another run.
    p.step(174, [&] { m_window.running = false; });
}

QStringList ConversionRun::outputPaths(const QStringList& sources, QHash<int, QString>& proven)
{
    QStringList outputs;
    const bool saveToFolder = m_procedure.condition(132, [&] { return m_window.choices.saveToFolderChosen(); });
    // The beside-source choice is read only when saving to a folder is not chosen, so the folder
    // option wins if both are set.
    const bool saveBesideSource =
        !saveToFolder && m_procedure.condition(136, [&] { return m_window.choices.saveBesideSourceChosen(); });
    const QString folderText = saveToFolder ? m_window.choices.outputFolderText() : QString();
    // Each output starts from the one before, so with neither option chosen every source repeats
    // the previous output, the first starting from an empty path.
    QString previous;
    for (const QString& source : sources) {
        m_procedure.step(
            140, [&] { previous = ConversionRules::outputPath(source, saveToFolder, saveBesideSource, folderText, previous); });
        outputs.append(previous);
    }
    // Proven results are looked for only when skipping converted files is chosen; otherwise proven
    // stays as the caller passed it.
    m_procedure.step(146, [&] {
        if (m_window.choices.skipConverted())
            proven = ExistingResults::provenResults(sources, outputs);
    });
    return ExistingResults::namesAround(outputs, proven);
}

void ConversionRun::convert(const QStringList& sources)
{
    // The workers report on their threads; the rows are the window's, so their news is posted to
    // the window's thread, where it arrives before the run's end does.
    const QPointer<QObject> events(&m_events);
    // Calls are queued on m_events, which lives on the window's thread; the guarded pointer reads
    // null once m_events is gone.
    const auto onWindowThread = [events](auto&& tell) {
        QMetaObject::invokeMethod(events.data(), std::forward<decltype(tell)>(tell), Qt::QueuedConnection);
    };
    ConversionEngine::Hooks hooks;
    hooks.quality = [this] { return qint32(m_window.choices.quality()); };
    hooks.started = [this, onWindowThread](int index) {
        // The callback is checked on the worker thread, so with none set nothing is posted.
        if (m_window.rowConverting)
            onWindowThread([this, index] { m_window.rowConverting(index + 1, std::nullopt); });
    };
    // A finished file moves the bar at once, not only at the next tick.
    hooks.finished = [this, onWindowThread](int index, const SourceResult& result) {
        // The result is copied into the queued call, since the reference need not outlive the
        // hook.
        onWindowThread([this, index, result] {
            if (m_window.rowFinished)
                m_window.rowFinished(index + 1, result);
            showProgress();
        });
    };
    QHash<int, QString> proven;
    const QStringList outputs = outputPaths(sources, proven);
    if (m_window.choices.skipConverted())
        hooks.leftAlone = [sources, outputs, proven](int index) {
            return ExistingResults::leftAlone(sources.at(index), outputs.at(index), proven.contains(index));
        };
    m_engine.emplace(m_setup, sources, outputs, std::move(hooks));
    m_engine->run(m_window.choices.filesAtOnce(), [this] { showProgress(); });
}

void ConversionRun::showProgress()
{
    const RunProgress::Snapshot snapshot = m_engine->snapshot();
    m_window.bar.setProgressValue(m_barPercent.next(snapshot));
    m_window.bar.setProgressText(RunProgress::barText(snapshot));
    if (!m_window.rowConverting)
        return;
    // Only sources whose converter has told a percentage update their rows.
    for (const RunProgress::RunningSource& source : snapshot.running) {
        if (source.percent)
            m_window.rowConverting(source.index + 1, source.percent);
    }
}

void ConversionRun::finish()
{
    ReportingProcedure& p = m_procedure;
    // Read from the setup, which also covers a stop asked before the engine existed.
    m_outcome.stopped = m_setup.stopRequested();
    // The lists keep the rows' order, whichever file finished first.
    QString unreadableFiles;
    QString unconvertedFiles;
    QString partialFiles;
    QString stoppedFiles;
    for (const SourceResult& result : m_engine->results()) {
        switch (result.status) {
        // The window never plans: a dry run is the command line's alone.
        case SourceResult::Status::Converted:
        case SourceResult::Status::Planned: ++m_outcome.converted; break;
        case SourceResult::Status::Skipped: ++m_outcome.skipped; break;
        case SourceResult::Status::Partial:
            ++m_outcome.partial;
            partialFiles += ConversionRules::listEntry(result.source, result.reason);
            break;
        case SourceResult::Status::Unreadable:
            ++m_outcome.notConverted;
            // Unreadable sources are listed without a reason; the final message adds one shared
            // note after the list.
            unreadableFiles += ConversionRules::listEntry(result.source);
            break;
        case SourceResult::Status::Failed:
            ++m_outcome.notConverted;
            unconvertedFiles += ConversionRules::listEntry(result.source, result.reason);
            break;
        case SourceResult::Status::Stopped:
            ++m_outcome.notConverted;
            stoppedFiles += ConversionRules::listEntry(result.source);
            break;
        }
    }
    p.step(158, [&] { m_window.pointer.setMousePointer(DefaultPointer); });
    p.step(160, [&] { m_window.bar.setProgressValue(0); });
    p.step(162, [&] { m_window.bar.setProgressText(QCoreApplication::translate("ConversionRun", "Progress Bar")); });
    if (m_window.converted)
        m_window.converted(m_outcome);
    p.step(168, [&] {
        const QString folder = resultsFolder();
        // The same folder feeds both the counts line and the dialog itself.
        Dialogs::current().showSummary(
            ConversionRules::finalMessage(unreadableFiles, unconvertedFiles, partialFiles, stoppedFiles, m_outcome.stopped),
            countsLine(folder), folder);
    });
}

QString ConversionRun::resultsFolder() const
{
    QString folder;
    for (const SourceResult& result : m_engine->results()) {
        // A source with no output path takes no part in choosing the folder.
        if (result.output.isEmpty())
            continue;
        const QString own = Paths::folderPart(result.output);
        // For example D:/out/a.mp4 and D:/out/b.mp4 give D:/out; a third in E:/ returns empty at
        // once.
        if (!folder.isEmpty() && own != folder)
            return {};
        folder = own;
    }
    return folder;
}

QString ConversionRun::countsLine(const QString& folder) const
{
    // severalFolders is true only when some MP4 was made and no single folder holds them all, so a
    // run without an MP4 says nothing about where.
    const bool anyMp4 = std::any_of(m_engine->results().begin(), m_engine->results().end(),
                                    [](const SourceResult& result) { return !result.output.isEmpty(); });
    return ConversionRules::countsLine(m_outcome.converted, m_outcome.partial, m_outcome.skipped, m_outcome.notConverted, folder,
                                       anyMp4 && folder.isEmpty());
}
