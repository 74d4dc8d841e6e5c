#include "convert/ConversionRun.h"

#include "common/BusyPointer.h"
#include "common/Dialogs.h"
#include "common/EventYield.h"
#include "common/MainPaths.h"
#include "convert/ConversionRules.h"
#include "convert/ConverterLocation.h"
#include "convert/ProgressDisplay.h"
#include "convert/WorkFolder.h"
#include "filelist/FileRows.h"

#include <QCoreApplication>

ConversionRun::ConversionRun(ConversionWindow window)
    : m_window(window),
      m_procedure(LocationText(QStringLiteral("Form1"), QStringLiteral("PushButton2_Click"))),
      m_wait([this] { showProgress(); }, [this] { return m_setup.stopRequested(); }),
      m_converter(m_setup, m_wait, m_procedure)
{
    m_setup.wantProgress = true;
    m_converter.setEncodeStarting([this](const QString& progressPath, std::optional<qint64> durationUs) {
        if (m_progress)
            m_progress->encodeStarting(progressPath, durationUs);
    });
}

void ConversionRun::run()
{
    ReportingProcedure& p = m_procedure;
    if (p.condition(100, [&] { return m_window.running; }))
        return;
    p.step(102, [&] { m_window.running = true; });

    bool proceed = true;
    if (p.condition(104, [&] { return m_window.rows.rowCount() == 0; })) {
        p.step(172, [] { Dialogs::current().showMessage(QCoreApplication::translate("ConversionRun", "No files added.")); });
        proceed = false;
    } else if (!p.condition(106, [&] {
                   return Main::FolderExists(m_window.choices.outputFolderText()) || m_window.choices.saveBesideSourceChosen();
               })) {
        p.step(170, [] {
            Dialogs::current().showMessage(
                QCoreApplication::translate("ConversionRun", "Folder does not exist. Please select another folder."));
        });
        proceed = false;
    }

    if (proceed) {
        m_outcome.started = true;
        if (m_window.started)
            m_window.started();
        p.step(108, [&] {
            m_unreadableFiles.clear();
            m_unconvertedFiles.clear();
            m_partialFiles.clear();
        });
        p.step(110, [&] { m_window.pointer.setMousePointer(Hourglass); });
        // Without a converter every probe reads nothing and every source is listed as unreadable.
        p.step(112, [&] { m_setup.converter = ConverterLocation::Locate(); });
        p.step(114, [&] { m_setup.workFolder = WorkFolder::Prepare(); });
        qint32 fileCount = 0;
        p.step(116, [&] {
            fileCount = m_window.rows.rowCount();
            for (qint32 position = 1; position <= fileCount; ++position)
                m_setup.sources.add(m_window.rows.rowText(position));
        });
        m_progress.emplace(fileCount);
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
    m_progress->startSource(position, sourcePath);
    p.step(124, [&] {
        m_window.bar.setProgressText(QCoreApplication::translate("ConversionRun", "Processing: ")
                                     + Main::GetFileNamePart(sourcePath));
    });
    p.step(126, [] { Main::DoEvents(); });
    p.step(128, [&] { m_window.bar.setProgressValue(m_progress->barPercent()); });
    p.step(130, [] { Main::DoEvents(); });

    const bool saveToFolder = p.condition(132, [&] { return m_window.choices.saveToFolderChosen(); });
    const bool saveBesideSource = !saveToFolder && p.condition(136, [&] { return m_window.choices.saveBesideSourceChosen(); });
    p.step(140, [&] {
        const QString folderText = saveToFolder ? m_window.choices.outputFolderText() : QString();
        m_outputPath = m_outputNames.claim(
            ConversionRules::OutputPath(sourcePath, saveToFolder, saveBesideSource, folderText, m_outputPath));
    });

    // After a stop the converter starts nothing and hands back the source as stopped.
    const SourceResult result = m_converter.convert(sourcePath, m_outputPath, [&] { return m_window.choices.quality(); });
    m_progress->finishSource();
    list(result);
    showProgress();
}

void ConversionRun::list(const SourceResult& result)
{
    switch (result.status) {
    // The window neither skips nor plans: those come from the command line only.
    case SourceResult::Status::Converted:
    case SourceResult::Status::Skipped:
    case SourceResult::Status::Planned: break;
    case SourceResult::Status::Partial: m_partialFiles += ConversionRules::ListEntry(result.source, result.reason); break;
    case SourceResult::Status::Unreadable: m_unreadableFiles += ConversionRules::ListEntry(result.source); break;
    case SourceResult::Status::Failed: m_unconvertedFiles += ConversionRules::ListEntry(result.source, result.reason); break;
    case SourceResult::Status::Stopped: m_stoppedFiles += ConversionRules::ListEntry(result.source); break;
    }
    const bool hasMp4 = result.status == SourceResult::Status::Converted || result.status == SourceResult::Status::Partial;
    ++(hasMp4 ? m_outcome.converted : m_outcome.notConverted);
}

void ConversionRun::showProgress()
{
    if (!m_progress)
        return;
    m_progress->refresh();
    m_window.bar.setProgressValue(m_progress->barPercent());
    m_window.bar.setProgressText(m_progress->text());
}

void ConversionRun::finish()
{
    ReportingProcedure& p = m_procedure;
    m_outcome.stopped = m_setup.stopRequested();
    p.step(158, [&] { m_window.pointer.setMousePointer(DefaultPointer); });
    p.step(160, [&] { m_window.bar.setProgressValue(0); });
    p.step(162, [&] { m_window.bar.setProgressText(QCoreApplication::translate("ConversionRun", "Progress Bar")); });
    if (m_window.converted)
        m_window.converted(m_outcome);
    p.step(168, [&] {
        Dialogs::current().showMessage(ConversionRules::FinalMessage(m_unreadableFiles, m_unconvertedFiles, m_partialFiles,
                                                                     m_stoppedFiles, m_setup.stopRequested()));
    });
}
