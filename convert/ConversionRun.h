#pragma once

#include "common/ErrorReport.h"
#include "convert/ConversionSetup.h"
#include "convert/ConverterWait.h"
#include "convert/OutputNames.h"
#include "convert/SourceConverter.h"

#include <QString>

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

// The parts of the main window a conversion run works through.
struct ConversionWindow {
    FileRows& rows;
    ProgressDisplay& bar;
    BusyPointer& pointer;
    RunChoices& choices;
    bool& running; // the window's running flag: a click during a run does nothing
};

// "Start Converting": every row, one after the other, is probed for its bitrate and encoded to
// MP4 at that bitrate scaled by the quality; one message at the end says "Done." and names the
// sources that could not be read or converted. Failures are reported and the run goes on.
class ConversionRun {
public:
    explicit ConversionRun(ConversionWindow window);
    // The whole run, reported as the window's PushButton2_Click, since that is where the user
    // started it.
    void run();

private:
    void convertRow(qint32 position);
    // Adds a source that was not converted to its list of the final message.
    void list(const SourceResult& result);
    void finish();

    ConversionWindow m_window;
    ReportingProcedure m_procedure;
    ConversionSetup m_setup;
    BarWait m_wait;
    SourceConverter m_converter;
    QString m_unreadableFiles;
    QString m_unconvertedFiles;
    QString m_partialFiles;
    QString m_outputPath;
    // Rows are named in list order, each before its own encode.
    OutputNames m_outputNames;
};
