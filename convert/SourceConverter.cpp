#include "convert/SourceConverter.h"

#include "common/TextNumbers.h"
#include "convert/AviHeader.h"
#include "convert/BitrateProbe.h"
#include "convert/ConversionRules.h"
#include "convert/ConversionSetup.h"
#include "convert/ConverterWait.h"
#include "convert/Mp4Encode.h"
#include "convert/OpenedSource.h"
#include "convert/RecordingDate.h"
#include "convert/TemporaryOutput.h"

#include <QCoreApplication>
#include <exception>
#include <new>

namespace {

// The MP4 stands in for the source, so it is dated like it: by the recording date the source
// carries, else by the file's modification time as it was before this run read the file.
void keepRecordingDate(SourceResult& result, const BitrateProbe::ProbeOutcome& probe, const OpenedSource& source)
{
    if (probe.recorded) {
        result.recorded = *probe.recorded;
        result.recordedFrom = SourceResult::DateOrigin::SourceTag;
    } else if (source.isOpen()) {
        result.recorded = RecordingDate::fromFileTime(source.times().modified);
        result.recordedFrom = SourceResult::DateOrigin::FileTime;
    }
}

// "The file is cut short: it holds 5800 of 232036 bytes" when the source's header declares more
// than the file holds; empty otherwise. Told with a failure the cut caused, whose own words
// (the converter's "Error marking filters as finished") would not name it.
QString cutShortReason(const OpenedSource& source)
{
    const AviHeader::Declaration declared = AviHeader::read(source.descriptor());
    if (!declared.isCutShort())
        return {};
    return ConversionRules::shortfallReason(std::nullopt, std::nullopt, declared.heldBytes, declared.declaredBytes);
}

} // namespace

SourceConverter::SourceConverter(ConversionSetup& setup, ConverterWait& wait, StepFailureSink failed)
    : m_setup(setup), m_wait(wait), m_failed(std::move(failed))
{}

void SourceConverter::failedAt(Step step, const Failure& failure)
{
    if (m_failed)
        m_failed({failure, Procedure::StartConverting, step});
}

SourceResult SourceConverter::convert(const QString& sourcePath, const QString& outputPath,
                                      const std::function<qint32()>& quality)
{
    m_reached = StartConvertingSteps::ProbeSource;
    QString description;
    try {
        return probeAndEncode(sourcePath, outputPath, quality);
    } catch (const std::bad_alloc&) {
        description = QCoreApplication::translate("Failure", "Out of memory");
    } catch (const std::exception& error) {
        description = QString::fromLocal8Bit(error.what());
    }
    failedAt(m_reached, Failure(Failure::PathFileAccess, description));
    SourceResult result;
    result.source = sourcePath;
    result.reason = QCoreApplication::translate("ConversionReasons", "The conversion was interrupted by the error shown before.");
    return result;
}

SourceResult SourceConverter::probeAndEncode(const QString& sourcePath, const QString& outputPath,
                                             const std::function<qint32()>& quality)
{
    SourceResult result;
    result.source = sourcePath;
    // After a stop no converter starts, not even for the probe.
    if (stoppedBefore(result))
        return result;
    // The source is opened once: the probe and the encode read the very same file.
    const OpenedSource source(sourcePath);
    result.sourceIdentity = source.identity();
    const BitrateProbe::ProbeOutcome probe = BitrateProbe::probe(sourcePath, m_setup, m_wait, &source);
    for (const StepFailure& failure : probe.failures) {
        if (m_failed)
            m_failed(failure);
    }
    // Nothing of one source's target carries into the next: a target that cannot be had is none.
    const Expected<qint32> target = ConversionRules::targetBitrate(probe.bitrate, quality());
    if (!target)
        failedAt(StartConvertingSteps::ProbeSource, target.failure());
    const qint32 targetBitrate = target.valueOr(0);
    result.sourceDurationUs = probe.durationUs;
    keepRecordingDate(result, probe, source);
    // A probe the stop cut short read nothing that counts, and no encode follows it.
    if (stoppedBefore(result))
        return result;
    // Without a place for the converter's report, or without a converter that works, a source
    // that opened was never looked at, so it is not called unreadable: it is not converted, for
    // the run's reason.
    if (!m_setup.hasReports() && source.isOpen()) {
        result.reason = QCoreApplication::translate("ConversionReasons", "There is no work folder for the converter's report.");
        return result;
    }
    if (!probe.reportFailure.isEmpty() || !probe.converterFailure.isEmpty()) {
        result.reason = probe.reportFailure.isEmpty() ? probe.converterFailure : probe.reportFailure;
        return result;
    }
    if (targetBitrate >= 1) {
        m_reached = StartConvertingSteps::Encode;
        return encode(outputPath, source, targetBitrate, probe.audio, std::move(result));
    }
    m_reached = StartConvertingSteps::NameUnreadableReason;
    result.status = SourceResult::Status::Unreadable;
    result.reason = unreadableReason(source, probe.bitrateText);
    return result;
}

bool SourceConverter::stoppedBefore(SourceResult& result) const
{
    if (!m_setup.stopRequested())
        return false;
    result.status = SourceResult::Status::Stopped;
    result.reason = QCoreApplication::translate("ConversionReasons", "The run was stopped before it was converted.");
    return true;
}

QString SourceConverter::unreadableReason(const OpenedSource& source, const QString& bitrateText) const
{
    if (!source.isOpen())
        return source.problem();
    // The text as read keeps what followed the number up to its unit ("0 " of "0 kb/s").
    const QString text = bitrateText.trimmed();
    // Only a bitrate that was read is too small for the quality; another quality helps no other.
    if (TextNumbers::isNumeric(text))
        return QCoreApplication::translate("ConversionReasons", "Its bitrate \"%1\" gives no target at this quality.").arg(text);
    const QString cutShort = cutShortReason(source);
    if (!cutShort.isEmpty())
        return QCoreApplication::translate("ConversionReasons", "No bitrate could be read from it. %1.").arg(cutShort);
    if (text.isEmpty())
        return QCoreApplication::translate("ConversionReasons", "The converter found no bitrate in it.");
    return QCoreApplication::translate("ConversionReasons", "No bitrate could be read from it: the converter gives \"%1\".")
        .arg(text);
}

SourceResult SourceConverter::encode(const QString& outputPath, const OpenedSource& source, qint32 targetBitrate,
                                     const QList<SourceAudio>& audio, SourceResult result)
{
    const QString& sourcePath = result.source;
    const std::optional<qint64> durationUs = result.sourceDurationUs;
    // The result may replace an older MP4 but never a source (the same name spelt differently, a
    // link, a source that already ends in ".mp4"); such a file is listed, never touched.
    if (m_setup.sources.containsFile(outputPath)) {
        result.reason =
            QCoreApplication::translate("ConversionReasons", "The output %1 would replace a source file.").arg(outputPath);
        return result;
    }
    if (m_planOnly) {
        const Expected<void> writable =
            m_outputChecking ? m_outputChecking(outputPath) : TemporaryOutput::checkWritable(outputPath);
        if (!writable) {
            result.reason = writable.failure().description();
            return result;
        }
        result.status = SourceResult::Status::Planned;
        result.output = outputPath;
        result.kilobitsPerSecond = targetBitrate;
        return result;
    }
    Mp4Encode job(m_setup.converter, outputPath, targetBitrate);
    job.keepDates(result.recorded, source.times());
    job.keepAudioWithin(audio);
    // An output folder that cannot be written concerns this source only: it is listed with the
    // cause, without a dialog for every file.
    Expected<UniqueFd> folder = m_outputPreparing ? m_outputPreparing(outputPath) : Expected<UniqueFd>(UniqueFd());
    const Expected<void> prepared = folder ? job.prepareOutput(std::move(*folder)) : Expected<void>(folder.failure());
    if (!prepared) {
        result.reason = prepared.failure().description();
        result.fileSystemFull = prepared.failure().number() == Failure::DiskFull;
        return result;
    }
    // A report that cannot be created is the run's own failure: it is told once.
    if (const Expected<void> report = job.prepareReport(m_setup.workFolder); !report) {
        result.reason = report.failure().description();
        if (m_setup.firstReportFailure())
            failedAt(StartConvertingSteps::PrepareReport, report.failure());
        return result;
    }
    // Progress is only shown, never needed: the encode goes on without it.
    if (m_setup.wantProgress)
        (void)job.prepareProgress(m_setup.workFolder);
    if (stoppedBefore(result))
        return result;
    if (m_encodeStarting)
        m_encodeStarting(job.progressPath(), durationUs);
    m_wait.encode(job.command(source));
    result.reason = job.finish(sourcePath);
    result.fileSystemFull = job.metFullDisk();
    // A converter ended by the stop is not at fault; an MP4 it completed first is kept.
    if (!result.reason.isEmpty() && !stoppedBefore(result)) {
        const QString cutShort = cutShortReason(source);
        if (!cutShort.isEmpty())
            result.reason = QCoreApplication::translate("ConversionReasons", "%1; the converter failed on it: %2")
                                .arg(cutShort, result.reason);
    }
    if (!result.reason.isEmpty())
        return result;
    result.output = outputPath;
    result.kilobitsPerSecond = targetBitrate;
    // A damaged source makes the converter stop early or skip what it cannot decode, and still
    // exit 0: the MP4 is kept, since it is the most the source gives, but it is no whole copy. The
    // AVI's headers tell what the source was written as; the probe's reading stands in without
    // them. A file cut short is named so even when what is left plays nearly as long.
    const AviHeader::Declaration declared = AviHeader::read(source.descriptor());
    if (declared.durationUs)
        result.sourceDurationUs = declared.durationUs;
    result.outputDurationUs = job.outputDurationUs();
    result.reason = ConversionRules::shortfallReason(result.sourceDurationUs, result.outputDurationUs, declared.heldBytes,
                                                     declared.declaredBytes);
    // Frames dropped at recording are kept as empty chunks, and the converter ends the MP4 at the
    // last picture: an MP4 that holds every picture of a whole file is a whole copy.
    if (!result.reason.isEmpty() && !declared.isCutShort()) {
        const std::optional<qint64> picturesEndUs = AviHeader::picturesEndUs(source.descriptor());
        if (picturesEndUs && ConversionRules::shortfallReason(picturesEndUs, result.outputDurationUs).isEmpty())
            result.reason.clear();
    }
    result.status = result.reason.isEmpty() ? SourceResult::Status::Converted : SourceResult::Status::Partial;
    return result;
}