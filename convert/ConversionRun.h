#pragma once

#include "common/ErrorReport.h"
#include "convert/ConversionEngine.h"
#include "convert/ConversionSetup.h"
#include "convert/RunProgress.h"
#include "convert/SourceResult.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class BusyPointer;
class FileRows;
class ProgressDisplay;

// What the run reads from the window's option controls. Where the results go is read once, as
// the run names every output; the quality is read as each file's bitrate is scaled, on the
// thread that converts it, so a change during a run applies to the files that follow.
class RunChoices {
public:
    virtual ~RunChoices() = default;
    virtual bool saveToFolderChosen() const = 0;     // "Save results to this folder:"
    virtual bool saveBesideSourceChosen() const = 0; // "Save results in folder of original file"
    virtual QString outputFolderText() const = 0;
    virtual int quality() const = 0; // percent, 1 to 100; safe from any thread
    // How many files are converted at once; 1 converts them one after the other.
    virtual int filesAtOnce() const { return 1; }
    // "Skip files already converted": a file whose own whole MP4 is there is left alone.
    virtual bool skipConverted() const { return false; }
};

// How a run went, for the window around it.
struct RunOutcome {
    bool started = false; // it passed its checks and converted (or tried to)
    bool stopped = false;
    int converted = 0; // with a whole MP4
    int partial = 0;   // with an MP4 of less than the source declares
    int skipped = 0;   // left alone: their own whole MP4 was there
    int notConverted = 0;
};

// The parts of the main window a conversion run works through.
struct ConversionWindow {
    FileRows& rows;
    ProgressDisplay& bar;
    BusyPointer& pointer;
    RunChoices& choices;
    bool& running; // the window's running flag: a second run cannot start during a run
    // Told once the run has passed its checks and begins converting, and once it has converted
    // what it could, before its final message (which may wait long for the user).
    std::function<void()> started = {};
    std::function<void(const RunOutcome&)> converted = {};
    // Told on the window's thread as a row is taken up, as its converter comes on (a percentage
    // once it tells one), and once its result is final. Positions count from 1 as the rows were
    // when the run started.
    std::function<void(int position, std::optional<int> percent)> rowConverting = {};
    std::function<void(int position, const SourceResult& result)> rowFinished = {};
};

// "Start Converting": every row is probed for its bitrate and encoded to MP4 at that bitrate
// scaled by the quality, several at once when the choice says so; one message at the end says
// "Done." and names the sources that could not be read or converted, in list order. Failures are
// reported, one dialog at a time, and the run goes on. The bar shows how much of the run's source
// time is done, and a stop ends the converters at once.
class ConversionRun {
public:
    explicit ConversionRun(ConversionWindow window);
    ~ConversionRun();
    // The whole run, reported as the window's onRunButtonClicked, since that is where the user
    // started it. The window's events keep running until it returns.
    void run();
    // Asked for during the run (from the window's events): the converters in work are stopped and
    // their temporary files removed, no further source is started, and the final message says so.
    void stop();
    // Whether stop() was asked for; the run may still be ending its converters.
    bool stopping() const { return m_setup.stopRequested(); }
    // The sources being probed or converted now.
    int sourcesInWork() const;
    // The same for the program's end: waits up to waitMs for the workers to let go of their
    // sources (ConversionEngine::stopAndWait). True when none runs any more.
    bool stopAndWait(int waitMs);
    const RunOutcome& outcome() const { return m_outcome; }

private:
    // Every row's output, named in list order before the first starts; with skipConverted, a
    // file's own whole MP4 keeps its name and goes into proven.
    QStringList outputPaths(const QStringList& sources, QHash<int, QString>& proven);
    void convert(const QStringList& sources);
    void showProgress();
    void finish();
    // The one folder every MP4 of the run went to; empty when they went to several, or none was made.
    QString resultsFolder() const;
    // The final message's counts and where the MP4 files are: in folder (resultsFolder()).
    QString countsLine(const QString& folder) const;

    ConversionWindow m_window;
    ReportingProcedure m_procedure;
    ConversionSetup m_setup;
    std::optional<ConversionEngine> m_engine;
    RunProgress::RisingPercent m_barPercent;
    RunOutcome m_outcome;
    // The rows' states reach the window's thread through this object's events.
    QObject m_events;
};
