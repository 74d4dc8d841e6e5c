#pragma once

#include "common/ErrorReport.h"
#include "convert/SourceAudio.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class ConversionSetup;
class ConverterWait;
class OpenedSource;

// The bitrate probe: the converter describes the source on its error stream, which goes into a
// report of this probe's own in the work folder (in memory for a dry run), and the bitrate is
// picked out of that report.
namespace BitrateProbe {

// What one probe learnt.
struct ProbeOutcome {
    // The source's bitrate in kilobits per second; 0 when it cannot be read.
    qint32 bitrate = 0;
    // Why this probe's report could not be created ("No space left on device"): the source was
    // not looked at, so a bitrate of 0 says nothing about it.
    QString reportFailure;
    // Why the converter does not work at all ("The converter could not be started: ..."), said
    // for every source of the run; empty when it ran.
    QString converterFailure;
    // The text the bitrate was read from (empty when the report had none).
    QString bitrateText;
    // The source's duration in microseconds as the report gives it; nothing when unknown.
    std::optional<qint64> durationUs;
    // When the source was recorded, in UTC, as its own tags say; nothing when they do not.
    std::optional<QDateTime> recorded;
    // The source's audio tracks in its order.
    QList<SourceAudio> audio;
    // What the user is to be told, in the order it happened: each failure at its step of reading
    // the bitrate, followed by the source and the bitrate text read until then. A report or a
    // converter that fails the whole run is told by the run's first probe only.
    QList<StepFailure> failures;
};

// Probes the source. The converter reads it through source when one is given (see OpenedSource);
// otherwise the probe opens the path itself. A step that fails leaves what it should have found
// empty, and the probe goes on with the next.
ProbeOutcome probe(const QString& sourcePath, ConversionSetup& setup, ConverterWait& wait, const OpenedSource* source = nullptr);

} // namespace BitrateProbe
