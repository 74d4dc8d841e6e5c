#include "convert/BitrateProbe.h"

#include "common/ErrorReport.h"
#include "common/Failure.h"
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

qint32 probe(const QString& sourcePath, ConversionSetup& setup, ConverterWait& wait, const OpenedSource* source,
             ProbeOutcome* outcome, const FailureSink& sink)
{
    ReportingProcedure procedure(locationText(QStringLiteral("Video"), QStringLiteral("GetBitrateOfAVI")), sink);
    QString extracted;
    procedure.setExtraText([&] { return QStringLiteral("\r\n\r\nf: ") + sourcePath + QStringLiteral("\r\nkbps: ") + extracted; });

    std::optional<OpenedSource> ownSource;
    QStringList arguments;
    std::optional<ReportFile> report;
    qint32 result = 0;

    // The converter gets the open file, never the name: only a regular file can be opened here, so
    // a FIFO or device cannot stall the run, and the encode later reads the same file.
    procedure.step(100, [&] {
        if (!source)
            source = &ownSource.emplace(sourcePath);
    });
    procedure.step(102, [&] { arguments = ConverterArguments::probe(setup.converter, ChildProcess::inputPath()); });
    // Each probe has a report of its own, so probes of other windows or processes sharing the work
    // folder never read or remove it. One that cannot be created is a failure of the run, not of
    // the source; it is shown once per run.
    procedure.step(104, [&] {
        if (!setup.hasReports())
            return;
        try {
            if (setup.reportsInMemory)
                report.emplace(ReportFile::InMemory(), QStringLiteral("probe"));
            else
                report.emplace(setup.workFolder, QStringLiteral("probe"));
        } catch (const Failure& failure) {
            if (outcome)
                outcome->reportFailure = failure.description();
            if (setup.firstReportFailure())
                throw;
        }
    });
    if (report && setup.converter.isEmpty()) {
        // Its absence was reported where the run looked for it.
        if (outcome)
            outcome->converterFailure = QCoreApplication::translate("ConversionReasons", "No converter was found.");
    } else if (report) {
        // The probe always ends with an exit code (no output file is named), so only a converter
        // that did not start, could not load (126, 127) or was killed says the converter is broken.
        procedure.step(106, [&] {
            if (!source || !source->isOpen())
                return;
            ConverterExit exit;
            wait.probe({arguments, report->descriptor(), source->descriptor(), -1, &exit});
            // A probe ended by the run's stop says nothing about the converter.
            if (setup.stopRequested())
                return;
            const QString broken = ConverterReport::brokenConverterReason(exit, report->tail());
            if (broken.isEmpty())
                return;
            if (outcome)
                outcome->converterFailure = broken;
            if (setup.firstConverterFailure())
                throw Failure(Failure::PathFileAccess, broken);
        });
        procedure.step(116, [&] {
            const ConverterReport::ProbeReading reading = report->probeReading();
            extracted = reading.bitrateText;
            if (outcome) {
                outcome->bitrateText = reading.bitrateText;
                outcome->durationUs = reading.durationUs;
                outcome->recorded = reading.recorded;
                outcome->audio = reading.audio;
            }
        });
        procedure.step(128, [&] { report->remove(); });
    }
    if (procedure.condition(130, [&] { return TextNumbers::isNumeric(extracted); }))
        procedure.step(132, [&] { result = TextNumbers::toInt32(extracted); });
    else
        procedure.step(136, [&] { result = 0; });
    return result;
}

} // namespace BitrateProbe
