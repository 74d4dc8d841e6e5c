#pragma once

#include "common/ErrorReport.h"
#include "convert/ConversionSetup.h"
#include "convert/ConverterWait.h"
#include "convert/OutputNames.h"
#include "convert/RunProgress.h"
#include "convert/SourceConverter.h"

#include <QString>
#include <functional>
#include <optional>

class BusyPointer;
class FileRows;
class ProgressDisplay;

// What the run reads from the window's option controls. Each is read at the moment the run needs
// it, so a change during a run applies to the files that follow.
class RunChoices {
public:
    virtual ~RunChoices() = default;
    virtual bool saveToFolderChosen() const = 0;     // "Save results to this folder:"
    virtual bool saveBesideSourceChosen() const = 0; // "Save results in folder of original file"
    virtual QString outputFolderText() const = 0;
    virtual int quality() const = 0; // percent, 1 to 100
};

// How a run went, for the window around it.
struct RunOutcome {
    bool started = false; // it passed its checks and converted (or tried to)
    bool stopped = false;
    int converted = 0; // with an MP4, whole or in part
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
};

// "Start Converting": every row, one after the other, is probed for its bitrate and encoded to
// MP4 at that bitrate scaled by the quality; one message at the end says "Done." and names the
// sources that could not be read or converted. Failures are reported and the run goes on. The bar
// shows how much of the run's source time is done, and a stop ends the converter at once.
class ConversionRun {
public:
    explicit ConversionRun(ConversionWindow window);
    // The whole run, reported as the window's PushButton2_Click, since that is where the user
    // started it.
    void run();
    // Asked for during the run (from the window's events): the converter in work is stopped and
    // its temporary file removed, no further source is started, and the final message says so.
    void stop() { m_setup.requestStop(); }
    const RunOutcome& outcome() const { return m_outcome; }

private:
    void convertRow(qint32 position);
    // Adds a source that was not converted to its list of the final message.
    void list(const SourceResult& result);
    void showProgress();
    void finish();

    ConversionWindow m_window;
    ReportingProcedure m_procedure;
    ConversionSetup m_setup;
    WatchedWait m_wait;
    SourceConverter m_converter;
    std::optional<RunProgress::Sequence> m_progress;
    RunOutcome m_outcome;
    QString m_unreadableFiles;
    QString m_unconvertedFiles;
    QString m_partialFiles;
    QString m_stoppedFiles;
    QString m_outputPath;
    // Rows are named in list order, each before its own encode.
    OutputNames m_outputNames;
};
