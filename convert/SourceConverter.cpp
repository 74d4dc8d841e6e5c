#include "convert/SourceConverter.h"

#include "common/Failure.h"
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

namespace {

// The MP4 stands in for the source, so it is dated like it: by the recording date the source
// carries, else by the file's modification time as it was before this run read the file.
void keepRecordingDate(SourceResult& result, const BitrateProbe::ProbeOutcome& probe, const OpenedSource* source)
{
    if (probe.recorded) {
        result.recorded = *probe.recorded;
        result.recordedFrom = SourceResult::DateOrigin::SourceTag;
    } else if (source && source->isOpen()) {
        result.recorded = RecordingDate::fromFileTime(source->times().modified);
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

SourceConverter::SourceConverter(ConversionSetup& setup, ConverterWait& wait, ReportingProcedure& procedure,
                                 FailureSink probeSink)
    : m_setup(setup), m_wait(wait), m_procedure(procedure), m_probeSink(std::move(probeSink))
{}

SourceResult SourceConverter::convert(const QString& sourcePath, const QString& outputPath,
                                      const std::function<qint32()>& quality)
{
    ReportingProcedure& p = m_procedure;
    SourceResult result;
    result.source = sourcePath;
    // After a stop no converter starts, not even for the probe.
    if (stoppedBefore(result))
        return result;
    // The source is opened once: the probe and the encode read the very same file.
    std::optional<OpenedSource> source;
    BitrateProbe::ProbeOutcome probe;
    // Nothing of one source's target carries into the next: a failed step leaves none.
    qint32 targetBitrate = 0;
    p.step(142, [&] {
        source.emplace(sourcePath);
        const qint32 probed = BitrateProbe::probe(sourcePath, m_setup, m_wait, &*source, &probe, m_probeSink);
        targetBitrate = ConversionRules::targetBitrate(probed, quality());
    });
    result.sourceDurationUs = probe.durationUs;
    keepRecordingDate(result, probe, source ? &*source : nullptr);
    // A probe the stop cut short read nothing that counts, and no encode follows it.
    if (stoppedBefore(result))
        return result;
    // Without a place for the converter's report, or without a converter that works, a source
    // that opened was never looked at, so it is not called unreadable: it is not converted, for
    // the run's reason.
    if (!m_setup.hasReports() && source && source->isOpen()) {
        result.reason = QCoreApplication::translate("ConversionReasons", "There is no work folder for the converter's report.");
        return result;
    }
    if (!probe.reportFailure.isEmpty() || !probe.converterFailure.isEmpty()) {
        result.reason = probe.reportFailure.isEmpty() ? probe.converterFailure : probe.reportFailure;
        return result;
    }
    if (p.condition(144, [&] { return targetBitrate >= 1; }) && source)
        return encode(outputPath, *source, targetBitrate, probe.audio, std::move(result));
    result.status = SourceResult::Status::Unreadable;
    p.step(154, [&] { result.reason = unreadableReason(source ? &*source : nullptr, probe.bitrateText); });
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

QString SourceConverter::unreadableReason(const OpenedSource* source, const QString& bitrateText) const
{
    if (!source || !source->isOpen())
        return source ? source->problem() : QString();
    // The text as read keeps what followed the number up to its unit ("0 " of "0 kb/s").
    const QString text = bitrateText.trimmed();
    // Only a bitrate that was read is too small for the quality; another quality helps no other.
    if (TextNumbers::isNumeric(text))
        return QCoreApplication::translate("ConversionReasons", "Its bitrate \"%1\" gives no target at this quality.").arg(text);
    const QString cutShort = cutShortReason(*source);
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
    ReportingProcedure& p = m_procedure;
    const QString& sourcePath = result.source;
    const std::optional<qint64> durationUs = result.sourceDurationUs;
    // The result may replace an older MP4 but never a source (the same name spelt differently, a
    // link, a source that already ends in ".mp4"); such a file is listed, never touched.
    if (p.condition(146, [&] { return m_setup.sources.containsFile(outputPath); })) {
        result.reason =
            QCoreApplication::translate("ConversionReasons", "The output %1 would replace a source file.").arg(outputPath);
        return result;
    }
    if (m_planOnly) {
        try {
            if (m_outputChecking)
                m_outputChecking(outputPath);
            else
                TemporaryOutput::checkWritable(outputPath);
        } catch (const Failure& failure) {
            result.reason = failure.description();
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
    p.step(148, [&] {
        try {
            job.prepareOutput(m_outputPreparing ? m_outputPreparing(outputPath) : UniqueFd());
        } catch (const Failure& failure) {
            result.reason = failure.description();
        }
    });
    // A report that cannot be created is the run's own failure: its dialog is shown once.
    if (result.reason.isEmpty())
        p.step(150, [&] {
            try {
                job.prepareReport(m_setup.workFolder);
            } catch (const Failure& failure) {
                result.reason = failure.description();
                if (m_setup.firstReportFailure())
                    throw;
            }
        });
    if (result.reason.isEmpty() && m_setup.wantProgress) {
        try {
            job.prepareProgress(m_setup.workFolder);
        } catch (const Failure&) {
            // Progress is only shown, never needed: the encode goes on without it.
        }
    }
    if (result.reason.isEmpty()) {
        const bool ran = p.step(152, [&] {
            if (stoppedBefore(result))
                return;
            if (m_encodeStarting)
                m_encodeStarting(job.progressPath(), durationUs);
            m_wait.encode(job.command(source));
            result.reason = job.finish(sourcePath);
            // A converter ended by the stop is not at fault; an MP4 it completed first is kept.
            if (!result.reason.isEmpty() && !stoppedBefore(result)) {
                const QString cutShort = cutShortReason(source);
                if (!cutShort.isEmpty())
                    result.reason = QCoreApplication::translate("ConversionReasons", "%1; the converter failed on it: %2")
                                        .arg(cutShort, result.reason);
            }
        });
        if (!ran && result.reason.isEmpty())
            result.reason =
                QCoreApplication::translate("ConversionReasons", "The conversion was interrupted by the error shown before.");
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