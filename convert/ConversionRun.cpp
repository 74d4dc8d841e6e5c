#include "convert/ConversionRun.h"

#include "common/BusyPointer.h"
#include "common/Dialogs.h"
#include "common/EventYield.h"
#include "common/MainPaths.h"
#include "common/TextNumbers.h"
#include "convert/CommandRunner.h"
#include "convert/ConversionRules.h"
#include "convert/ConverterLocation.h"
#include "convert/Mp4Encode.h"
#include "convert/OpenedSource.h"
#include "convert/ProgressDisplay.h"
#include "convert/WorkFolder.h"
#include "filelist/FileRows.h"

#include <optional>

ConversionRun::ConversionRun(ConversionWindow window)
    : m_window(window), m_procedure(LocationText(QStringLiteral("Form1"), QStringLiteral("PushButton2_Click")))
{}

void ConversionRun::run()
{
    ReportingProcedure& p = m_procedure;
    if (p.condition(100, [&] { return m_window.running; }))
        return;
    p.step(102, [&] { m_window.running = true; });

    bool proceed = true;
    if (p.condition(104, [&] { return m_window.rows.rowCount() == 0; })) {
        p.step(172, [] { Dialogs::current().showMessage(QStringLiteral("No files added.")); });
        proceed = false;
    } else if (!p.condition(106, [&] {
                   return Main::FolderExists(m_window.choices.outputFolderText()) || m_window.choices.saveBesideSourceChosen();
               })) {
        p.step(170,
               [] { Dialogs::current().showMessage(QStringLiteral("Folder does not exist. Please select another folder.")); });
        proceed = false;
    }

    if (proceed) {
        p.step(108, [&] {
            m_unreadableFiles.clear();
            m_unconvertedFiles.clear();
        });
        p.step(110, [&] { m_window.pointer.setMousePointer(Hourglass); });
        // Without a converter every probe reads nothing and every source is listed as unreadable.
        p.step(112, [&] { m_setup.converter = ConverterLocation::Locate(); });
        p.step(114, [&] { m_setup.workFolder = WorkFolder::Prepare(); });
        qint32 fileCount = 0;
        p.step(116, [&] {
            fileCount = m_window.rows.rowCount();
            for (qint32 position = 1; position <= fileCount; ++position)
                m_sources.add(m_window.rows.rowText(position));
        });
        for (qint32 position = 1; position <= fileCount; ++position)
            convertRow(position);
        finish();
    }
    p.step(174, [&] { m_window.running = false; });
}

void ConversionRun::convertRow(qint32 position)
{
    ReportingProcedure& p = m_procedure;
    QString sourcePath;
    p.step(118, [] { Main::DoEvents(); });
    p.step(120, [&] { m_window.pointer.setMousePointer(Hourglass); });
    p.step(122, [&] { sourcePath = m_window.rows.rowText(position); });
    // A row that is gone by now (the list can only shrink by a failure elsewhere) names no file;
    // an empty entry in the final message would help nobody.
    if (sourcePath.isEmpty())
        return;
    p.step(124, [&] { m_window.bar.setProgressText(QStringLiteral("Processing: ") + Main::GetFileNamePart(sourcePath)); });
    p.step(126, [] { Main::DoEvents(); });
    p.step(128, [&] { m_window.bar.setProgressValue(ConversionRules::RowProgressValue(position, m_window.rows.rowCount())); });
    p.step(130, [] { Main::DoEvents(); });

    const bool saveToFolder = p.condition(132, [&] { return m_window.choices.saveToFolderChosen(); });
    const bool saveBesideSource = !saveToFolder && p.condition(136, [&] { return m_window.choices.saveBesideSourceChosen(); });
    p.step(140, [&] {
        const QString folderText = saveToFolder ? m_window.choices.outputFolderText() : QString();
        m_outputPath = ConversionRules::OutputPath(sourcePath, saveToFolder, saveBesideSource, folderText, m_outputPath);
    });

    // The source is opened once: the probe and the encode read the very same file.
    std::optional<OpenedSource> source;
    Video::ProbeOutcome probe;
    p.step(142, [&] {
        source.emplace(sourcePath);
        const qint16 probed = Video::GetBitrateOfAVI(sourcePath, m_setup, m_window.bar, &*source, &probe);
        m_targetBitrate = ConversionRules::TargetBitrate(probed, m_window.choices.quality());
    });
    if (!probe.reportFailure.isEmpty()) {
        // The source was never looked at, so it is not called unreadable.
        p.step(154, [&] { listUnconverted(sourcePath, probe.reportFailure); });
        return;
    }
    if (p.condition(144, [&] { return m_targetBitrate >= 1; }) && source) {
        encode(sourcePath, *source, probe.durationUs);
        return;
    }
    p.step(154, [&] {
        QString why;
        if (!source || !source->isOpen())
            why = source ? source->problem() : QString();
        else if (m_setup.converter.isEmpty())
            why = QStringLiteral("No converter was found.");
        else if (m_setup.workFolder.isEmpty())
            why = QStringLiteral("There is no work folder for the converter's report.");
        else if (probe.bitrateText.isEmpty())
            why = QStringLiteral("The converter found no bitrate in it.");
        else
            why = QStringLiteral("Its bitrate \"") + probe.bitrateText + QStringLiteral("\" gives no target at this quality.");
        listUnreadable(sourcePath, why);
    });
}

void ConversionRun::encode(const QString& sourcePath, const OpenedSource& source, std::optional<qint64> durationUs)
{
    ReportingProcedure& p = m_procedure;
    // The result may replace an older MP4 but never a source (the same name spelt differently, a
    // link, a source that already ends in ".mp4"); such a file is listed, never touched.
    if (p.condition(146, [&] {
            return m_sources.containsFile(m_outputPath)
                || (m_window.alsoGuarded && m_window.alsoGuarded->containsFile(m_outputPath));
        })) {
        p.step(146, [&] {
            listUnconverted(sourcePath,
                            QStringLiteral("The output ") + m_outputPath + QStringLiteral(" would replace a source file."));
        });
        return;
    }
    Mp4Encode job(m_setup.converter, m_outputPath, m_targetBitrate);
    QString reason;
    // An output folder that cannot be written concerns this source only: it is listed with the
    // cause, without a dialog for every file.
    p.step(148, [&] {
        try {
            job.prepareOutput();
        } catch (const Failure& failure) {
            reason = failure.description();
        }
    });
    // A report that cannot be created is the run's own failure: its dialog is shown once.
    if (reason.isEmpty())
        p.step(150, [&] {
            try {
                job.prepareReport(m_setup.workFolder);
            } catch (const Failure& failure) {
                reason = failure.description();
                const bool shownBefore = !m_setup.unwritableReport.isEmpty();
                m_setup.unwritableReport = reason;
                if (!shownBefore)
                    throw;
            }
        });
    if (reason.isEmpty() && m_window.observer && m_window.observer->wantsProgress()) {
        try {
            job.prepareProgress(m_setup.workFolder);
        } catch (const Failure&) {
            // Progress is only shown, never needed: the encode goes on without it.
        }
    }
    if (reason.isEmpty()) {
        const bool ran = p.step(152, [&] {
            if (m_window.observer)
                m_window.observer->encodeStarting(sourcePath, job.progressPath(), durationUs);
            Shell32::RunAndWaitWithProgress(job.command(source), &m_window.bar, m_window.bar.progressText(),
                                            TextNumbers::ToInt32(m_window.bar.progressValue()), m_window.rows.rowCount());
            reason = job.finish(sourcePath);
        });
        if (!ran && reason.isEmpty())
            reason = QStringLiteral("The conversion was interrupted by the error shown before.");
    }
    if (!reason.isEmpty()) {
        listUnconverted(sourcePath, reason);
        return;
    }
    tell({sourcePath, SourceResult::Converted, m_outputPath, m_targetBitrate, {}});
}

void ConversionRun::listUnreadable(const QString& sourcePath, const QString& reason)
{
    m_unreadableFiles += ConversionRules::ListEntry(sourcePath);
    tell({sourcePath, SourceResult::Unreadable, {}, 0, reason});
}

void ConversionRun::listUnconverted(const QString& sourcePath, const QString& reason)
{
    m_unconvertedFiles += ConversionRules::ListEntry(sourcePath, reason);
    tell({sourcePath, SourceResult::Failed, {}, 0, reason});
}

void ConversionRun::tell(const SourceResult& result)
{
    if (m_window.observer)
        m_window.observer->sourceFinished(result);
}

void ConversionRun::finish()
{
    ReportingProcedure& p = m_procedure;
    p.step(158, [&] { m_window.pointer.setMousePointer(DefaultPointer); });
    p.step(160, [&] { m_window.bar.setProgressValue(0); });
    p.step(162, [&] { m_window.bar.setProgressText(QStringLiteral("Progress Bar")); });
    p.step(168, [&] { Dialogs::current().showMessage(ConversionRules::FinalMessage(m_unreadableFiles, m_unconvertedFiles)); });
}
