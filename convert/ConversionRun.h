#pragma once

#include "common/ErrorReport.h"
#include "convert/BitrateProbe.h"
#include "convert/RunObserver.h"
#include "convert/SourceFiles.h"

#include <QString>

class BusyPointer;
class OpenedSource;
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
    RunObserver* observer = nullptr;
    // Sources beyond the rows that no result may replace: the command line runs one row at a time
    // out of a larger list.
    const SourceFiles* alsoGuarded = nullptr;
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
    void encode(const QString& sourcePath, const OpenedSource& source, std::optional<qint64> durationUs);
    void finish();
    // Lists a source that was not converted and tells the observer.
    void listUnreadable(const QString& sourcePath, const QString& reason);
    void listUnconverted(const QString& sourcePath, const QString& reason);
    void tell(const SourceResult& result);

    ConversionWindow m_window;
    ReportingProcedure m_procedure;
    Video::ProbeSetup m_setup;
    SourceFiles m_sources;
    QString m_unreadableFiles;
    QString m_unconvertedFiles;
    QString m_outputPath;
    qint16 m_targetBitrate = 0;
};
