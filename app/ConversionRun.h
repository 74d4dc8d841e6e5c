#pragma once

#include "common/ErrorReport.h"
#include "convert/ConversionEngine.h"
#include "convert/ConversionSetup.h"
#include "convert/RunPlan.h"
#include "convert/RunProgress.h"
#include "convert/RunTally.h"
#include "convert/SourceResult.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class BusyPointer;
class FileRows;
class ProgressDisplay;
class QThread;

// What the run reads from the window's option controls. Where the results go is read once, as
// the run starts; the quality is read as each file's bitrate is scaled, on the thread that
// converts it, so a change during a run applies to the files that follow.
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
    // "Move converted AVI files to the trash": each source whose MP4 is proven goes there.
    virtual bool trashSources() const { return false; }
};

// How a run went, for the window around it.
struct RunOutcome {
    bool stopped = false;
    RunTally tally;
};

// The parts of the main window a conversion run works through; they outlive the run.
struct ConversionWindow {
    FileRows& rows;
    ProgressDisplay& bar;
    BusyPointer& pointer;
    RunChoices& choices;
};

// "Start Converting": every row is probed for its bitrate and encoded to MP4 at that bitrate
// scaled by the quality, several at once when the choice says so; one message at the end says
// "Done." and names the sources that could not be read or converted, in list order. Failures are
// reported, one dialog at a time, and the run goes on. The bar shows how much of the run's source
// time is done, and a stop ends the converters at once. The run starts and returns at once; it
// reports as the window's onRunButtonClicked, where the user started it, and tells the window its
// news by signals on the window's thread.
class ConversionRun final : public QObject {
    Q_OBJECT
public:
    explicit ConversionRun(ConversionWindow window, QObject* parent = nullptr);
    ~ConversionRun() override;

    // Checks the list and the folder: when either refuses the run, says why and returns false, and
    // nothing follows. Else the run begins (started()), plans on a thread of its own, converts, and
    // ended() follows.
    bool start();
    // The stop, at any moment of the run: the converters in work are stopped and their temporary
    // files removed, no further source is started, and the final message says so.
    void stop();
    // Whether stop() was asked for; the run may still be ending its converters.
    bool stopping() const { return m_engine.stopRequested(); }
    // The sources being probed or converted now.
    int sourcesInWork() const { return int(m_engine.snapshot().running.size()); }
    // The same for the program's end: waits up to waitMs for the run's threads to let go of their
    // sources (ConversionEngine::stopAndWait). True when none runs any more.
    bool stopAndWait(int waitMs);

Q_SIGNALS:
    // The run has passed its checks and begins.
    void started();
    // Positions count from 1 as the rows were when the run started.
    void rowStarted(int position);
    void rowProgressed(int position, int percent);
    void rowFinished(int position, const SourceResult& result);
    // The row's file waits for an answer about the full file system its MP4 goes to.
    void rowHeld(int position);
    // The run has converted what it could, before its final message (which may wait long for the
    // user).
    void converted(const RunOutcome& outcome);
    // The final message has been answered: the run is over.
    void ended(const RunOutcome& outcome);

private:
    void convert();
    // Asks once to free some space where folder is and Retry, or Stop; the run's other file
    // systems go on meanwhile.
    void askToFreeSpace(FullFileSystems::Device device, const QString& folder);
    void withdrawSpaceQuestions();
    void showProgress();
    void finish();
    // The one folder every MP4 of the run went to; empty when they went to several, or none was made.
    QString resultsFolder() const;
    // The final message's counts and where the MP4 files are: in folder (resultsFolder()).
    QString countsLine(const QString& folder) const;

    ConversionWindow m_window;
    ReportingProcedure m_procedure;
    ConversionSetup m_setup;
    ConversionEngine m_engine;
    std::unique_ptr<QThread> m_planning;
    RunPlan m_plan;
    RunProgress::RisingPercent m_barPercent;
    RunOutcome m_outcome;
    // The open questions about full file systems, each withdrawn by its function.
    std::map<FullFileSystems::Device, std::function<void()>> m_spaceQuestions;
};
