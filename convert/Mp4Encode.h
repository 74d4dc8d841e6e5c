#pragma once

#include "common/Expected.h"
#include "common/UniqueFd.h"
#include "convert/CommandRunner.h"
#include "convert/ConverterExit.h"
#include "convert/FileTimes.h"
#include "convert/SourceAudio.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class OpenedSource;
class ReportFile;
class TemporaryOutput;

// One encode of a source into its MP4, from the temporary file to the published result, in
// steps whose failures the caller weighs one by one. The converter writes into a temporary file beside the final
// name, handed over open so that no name others can replace is ever opened, and its error stream
// into a report of its own; only a converter that exited 0 and left a
// complete MP4 gets its file published under the final name. Anything else leaves an older MP4 of
// that name as it was and the reason in words the user can act on.
class Mp4Encode {
public:
    Mp4Encode(QString converter, QString outputPath, qint32 kilobitsPerSecond);
    ~Mp4Encode();
    Mp4Encode(const Mp4Encode&) = delete;
    Mp4Encode& operator=(const Mp4Encode&) = delete;

    // The MP4 stands in for its source: it carries recorded as its creation time (a valid date it
    // can hold, see RecordingDate::creationTimeText), and gets the source's file times just before
    // it is published. Call before command().
    void keepDates(const QDateTime& recorded, const FileTimes& sourceTimes);
    // The source's audio tracks, whose bitrates the MP4's sound keeps within
    // (ConverterArguments::audioKbps). Call before command().
    void keepAudioWithin(QList<SourceAudio> sourceAudio) { m_sourceAudio = std::move(sourceAudio); }

    // Creates the temporary file in the output folder: in folder when it is open, else in the
    // folder the output path names. Fails when the folder cannot be written; the description
    // names the folder and the cause.
    Expected<void> prepareOutput(UniqueFd folder = UniqueFd());
    // Creates the report for the converter's error stream in the work folder. Fails when it
    // cannot be created, e.g. on a full disk: a failure of the run, not of the source.
    Expected<void> prepareReport(const QString& workFolder);
    // Has the converter write its machine-readable progress into a file of its own in the work
    // folder, for a caller that shows how far the encode has come. Fails like the report.
    Expected<void> prepareProgress(const QString& workFolder);
    // That file; empty unless prepareProgress() succeeded.
    QString progressPath() const;

    // What to run: the converter reads the open source and writes the open temporary file; no
    // argument names a file in the output folder. The runner tells how it ended through the
    // command.
    ConverterProcess::Command command(const OpenedSource& source);

    // After the run: publishes the MP4 and returns an empty text, or returns why there is none.
    // sourcePath and the output path stand in for the converter's names of the open files in its
    // messages.
    QString finish(const QString& sourcePath);
    // The published MP4's duration, read before it was published; nothing when unknown.
    std::optional<qint64> outputDurationUs() const { return m_outputDurationUs; }
    // After finish(): whether the MP4 is missing because its file system was full (the
    // converter's writes or our own met ENOSPC or EDQUOT).
    bool metFullDisk() const { return m_metFullDisk; }

private:
    QString m_converter;
    QString m_outputPath;
    qint32 m_kilobitsPerSecond;
    QDateTime m_recorded;
    QList<SourceAudio> m_sourceAudio;
    std::optional<FileTimes> m_sourceTimes;
    std::unique_ptr<TemporaryOutput> m_output;
    std::unique_ptr<ReportFile> m_report;
    std::unique_ptr<ReportFile> m_progress;
    ConverterExit m_exit = ConverterExit::notStarted(0);
    std::optional<qint64> m_outputDurationUs;
    bool m_metFullDisk = false;
};
