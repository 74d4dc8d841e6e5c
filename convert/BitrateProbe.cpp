#include "convert/BitrateProbe.h"

#include "common/TextNumbers.h"
#include "convert/ChildProcess.h"
#include "convert/ConversionSetup.h"
#include "convert/ConverterArguments.h"
#include "convert/ConverterWait.h"
#include "convert/OpenedSource.h"
#include "convert/ReportFile.h"

#include <QCoreApplication>
#include <optional>

namespace BitrateProbe {

ProbeOutcome probe(const QString& sourcePath, ConversionSetup& setup, ConverterWait& wait, const OpenedSource* source)
{
    ProbeOutcome outcome;
    const auto failedAt = [&](Step step, const Failure& failure) {
        outcome.failures.append(
            {failure, Procedure::ReadBitrate, step,
             QStringLiteral("\r\n\r\nf: ") + sourcePath + QStringLiteral("\r\nkbps: ") + outcome.bitrateText});
    };

    // The converter gets the open file, never the name: only a regular file can be opened here, so
    // a FIFO or device cannot stall the run, and the encode later reads the same file.
    std::optional<OpenedSource> ownSource;
    if (!source)
        source = &ownSource.emplace(sourcePath);
    if (!setup.hasReports())
        return outcome;
    // Each probe has a report of its own, so probes of other windows or processes sharing the work
    // folder never read or remove it. One that cannot be created is a failure of the run, not of
    // the source; it is told once per run.
    Expected<ReportFile> report = setup.reportsInMemory ? ReportFile::createInMemory(QStringLiteral("probe"))
                                                        : ReportFile::create(setup.workFolder, QStringLiteral("probe"));
    if (!report) {
        outcome.reportFailure = report.failure().description();
        if (setup.firstReportFailure())
            failedAt(ReadBitrateSteps::CreateReport, report.failure());
        return outcome;
    }
    // Its absence was told where the run looked for it.
    if (setup.converter.isEmpty()) {
        outcome.converterFailure = QCoreApplication::translate("ConversionReasons", "No converter was found.");
        return outcome;
    }
    if (source->isOpen()) {
        ConverterExit exit;
        wait.probe({ConverterArguments::probe(setup.converter, ChildProcess::inputPath()), report->descriptor(),
                    source->descriptor(), -1, &exit});
        // The probe always ends with an exit code (no output file is named), so only a converter
        // that did not start, could not load (126, 127) or was killed says the converter is
        // broken; a probe ended by the run's stop says nothing about it.
        if (!setup.stopRequested()) {
            const QString broken = ConverterReport::brokenConverterReason(exit, report->tail().valueOr({}));
            if (!broken.isEmpty()) {
                outcome.converterFailure = broken;
                if (setup.firstConverterFailure())
                    failedAt(ReadBitrateSteps::RunConverter, Failure(Failure::PathFileAccess, broken));
            }
        }
    }
    if (const Expected<ConverterReport::ProbeReading> reading = report->probeReading()) {
        outcome.bitrateText = reading->bitrateText;
        outcome.durationUs = reading->durationUs;
        outcome.recorded = reading->recorded;
        outcome.audio = reading->audio;
    } else {
        failedAt(ReadBitrateSteps::ReadReport, reading.failure());
    }
    report->remove();
    if (TextNumbers::isNumeric(outcome.bitrateText)) {
        const Expected<qint32> bitrate = TextNumbers::toInt32(outcome.bitrateText);
        if (bitrate)
            outcome.bitrate = *bitrate;
        else
            failedAt(ReadBitrateSteps::TakeBitrate, bitrate.failure());
    }
    return outcome;
}

} // namespace BitrateProbe
