#pragma once

#include "common/ErrorReport.h"
#include "common/UniqueFd.h"
#include "convert/SourceAudio.h"
#include "convert/SourceResult.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class ConversionSetup;
class ConverterWait;
class OpenedSource;

// Converts one source after another into MP4 files: each source is opened once, probed for its
// bitrate, scaled by the quality, guarded against replacing a source, encoded into a temporary
// file and published only as a complete MP4. The source's outcome comes back as one value; a stop
// the run asked for (ConversionSetup::requestStop) makes it Stopped. What the user is to be told
// besides (a failure of the whole run, told by its first source) goes to the caller's sink as a
// failure at its step of "Start Converting" or of reading the bitrate: the window shows it in its
// error dialog, converting without a window keeps it with the source.
class SourceConverter {
public:
    // Told when an encode starts: the file its progress goes to (empty unless the setup wants
    // progress) and the source's duration when the probe could tell.
    using EncodeStarting = std::function<void(const QString& progressPath, std::optional<qint64> durationUs)>;

    using StepFailureSink = std::function<void(const StepFailure& failure)>;

    SourceConverter(ConversionSetup& setup, ConverterWait& wait, StepFailureSink failed);

    // Told just before the temporary output is made in the output path's folder, by a caller that
    // makes that folder first: it returns the folder opened (the temporary output goes there, not
    // wherever the folder's name leads by then), or no descriptor to have it opened by name. Its
    // failure fails the source with its description.
    using OutputPreparing = std::function<Expected<UniqueFd>(const QString& outputPath)>;

    // Told in a dry run, for a caller whose OutputPreparing makes folders: checks, without making
    // or writing anything, what preparing the output would meet; its failure fails the source
    // with its description. Without one, TemporaryOutput::checkWritable checks the output.
    using OutputChecking = std::function<Expected<void>(const QString& outputPath)>;

    void setEncodeStarting(EncodeStarting onStart) { m_encodeStarting = std::move(onStart); }
    void setOutputPreparing(OutputPreparing onPrepare) { m_outputPreparing = std::move(onPrepare); }
    void setOutputChecking(OutputChecking onCheck) { m_outputChecking = std::move(onCheck); }
    // A dry run: convert() stops once the source is probed, its target scaled and its output
    // checked against the sources and against what writing it would meet, and reports Planned
    // with the output and the target; nothing is written anywhere.
    void setPlanOnly(bool planOnly) { m_planOnly = planOnly; }

    // Converts sourcePath into outputPath at the quality read at the moment the bitrate is scaled.
    // Whatever gets out of hand on the way (memory running out) fails this source only, told at
    // the last step reached.
    SourceResult convert(const QString& sourcePath, const QString& outputPath, const std::function<qint32()>& quality);

private:
    SourceResult probeAndEncode(const QString& sourcePath, const QString& outputPath, const std::function<qint32()>& quality);
    // A run's failure at step of "Start Converting", for the sink.
    void failedAt(Step step, const Failure& failure);
    // result holds what the probe found; the encode adds the rest, at the target bitrate and with
    // the sound kept within the source's own.
    SourceResult encode(const QString& outputPath, const OpenedSource& source, qint32 targetBitrate,
                        const QList<SourceAudio>& audio, SourceResult result);
    QString unreadableReason(const OpenedSource& source, const QString& bitrateText) const;
    // True, with result made Stopped, once the run has asked for a stop.
    bool stoppedBefore(SourceResult& result) const;

    ConversionSetup& m_setup;
    ConverterWait& m_wait;
    StepFailureSink m_failed;
    Step m_reached = kNoStep;
    EncodeStarting m_encodeStarting;
    OutputPreparing m_outputPreparing;
    OutputChecking m_outputChecking;
    bool m_planOnly = false;
};
