/*
 * Runs one encode in the order the calls need: the prepare steps create the temporary MP4 and the
 * report files, command() hands their descriptors and the open source to the runner, and finish()
 * weighs the exit and the report's tail, publishes the file and lets go of everything. The runner
 * fills m_exit through the pointer command() gives it, and finish() reads it.
 */
#include "convert/Mp4Encode.h"

#include "convert/ChildProcess.h"
#include "convert/ConverterArguments.h"
#include "convert/ConverterReport.h"
#include "convert/OpenedSource.h"
#include "convert/ReportFile.h"
#include "convert/TemporaryOutput.h"

#include <QCoreApplication>
#include <utility>

Mp4Encode::Mp4Encode(QString converter, QString outputPath, qint32 kilobitsPerSecond)
    : m_converter(std::move(converter)), m_outputPath(std::move(outputPath)), m_kilobitsPerSecond(kilobitsPerSecond)
{}

Mp4Encode::~Mp4Encode() = default;

void Mp4Encode::keepDates(const QDateTime& recorded, const FileTimes& sourceTimes)
{
    m_recorded = recorded;
    m_sourceTimes = sourceTimes;
}

namespace {

// A report of kind in the work folder, kept in place; none without a work folder.
Expected<void> prepareReportFile(std::unique_ptr<ReportFile>& place, const QString& workFolder, const QString& kind)
{
    // Without a work folder the place stays empty and this still succeeds, so command() passes -1
    // as the error stream and progressPath() stays empty.
    if (workFolder.isEmpty())
        return {};
    Expected<ReportFile> made = ReportFile::create(workFolder, kind);
    if (!made)
        return made.failure();
    place = std::make_unique<ReportFile>(std::move(*made));
    return {};
}

} // namespace

Expected<void> Mp4Encode::prepareOutput(UniqueFd folder)
{
    Expected<TemporaryOutput> made = TemporaryOutput::create(m_outputPath, std::move(folder));
    if (!made)
        return made.failure();
    m_output = std::make_unique<TemporaryOutput>(std::move(*made));
    return {};
}

Expected<void> Mp4Encode::prepareReport(const QString& workFolder)
{
    return prepareReportFile(m_report, workFolder, QStringLiteral("encode"));
}

Expected<void> Mp4Encode::prepareProgress(const QString& workFolder)
{
    return prepareReportFile(m_progress, workFolder, QStringLiteral("progress"));
}

QString Mp4Encode::progressPath() const { return m_progress ? m_progress->path() : QString(); }

ConverterProcess::Command Mp4Encode::command(const OpenedSource& source)
{
    ConverterProcess::Command command;
    // The converter sees only ChildProcess's fixed names for the inherited descriptors; with no
    // temporary output it gets no output path.
    command.arguments =
        ConverterArguments::encode(m_converter, ChildProcess::inputPath(), m_kilobitsPerSecond,
                                   m_output ? ChildProcess::outputPath() : QString(), progressPath(), m_recorded, m_sourceAudio);
    command.stderrFd = m_report ? m_report->descriptor() : -1;
    command.inputFd = source.descriptor();
    command.outputFd = m_output ? m_output->descriptor() : -1;
    // The runner writes how the converter ended here, so this object must outlive the run.
    command.exit = &m_exit;
    return command;
}

QString Mp4Encode::finish(const QString& sourcePath)
{
    if (!m_output)
        return QCoreApplication::translate("ConversionReasons", "The MP4 file could not be prepared.");
    // An unreadable report only costs the reason the converter's own words.
    const QByteArray tail = m_report ? m_report->tail().valueOr({}) : QByteArray();
    QString reason = ConverterReport::failureReason(m_exit, tail, m_output->state());
    // A full disk named in the report counts only when the run failed.
    m_metFullDisk = !reason.isEmpty() && ConverterReport::reportsFullDisk(tail);
    if (reason.isEmpty()) {
        // Read from the temporary file before publishing, while it is still held.
        m_outputDurationUs = m_output->durationUs();
        if (const Expected<void> published = m_output->publish(m_sourceTimes); !published) {
            reason = published.failure().description();
            // A failed publish decides on its own whether the disk was full, replacing the
            // converter's verdict.
            m_metFullDisk = published.failure().number() == Failure::DiskFull;
        }
    }
    m_output.reset();
    // Dropping the reports removes their files, since ReportFile's destructor unlinks them.
    m_report.reset();
    m_progress.reset();
    // A message naming ChildProcess::inputPath() comes back naming sourcePath instead.
    return reason.replace(ChildProcess::inputPath(), sourcePath).replace(ChildProcess::outputPath(), m_outputPath);
}
