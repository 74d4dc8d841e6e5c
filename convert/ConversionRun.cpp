#include "convert/ConversionRun.h"

#include "common/TextNumbers.h"
#include "common/Dialogs.h"
#include "common/EventYield.h"
#include "common/MainPaths.h"
#include "app/BusyPointer.h"
#include "filelist/FileRows.h"
#include "convert/ProgressDisplay.h"
#include "convert/ChildProcess.h"
#include "convert/ConversionRules.h"
#include "convert/ConverterArguments.h"
#include "convert/ConverterLocation.h"
#include "convert/CommandRunner.h"
#include "convert/WorkFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The last part of the converter's error output is all the final message needs.
QByteArray tailOf(const QString& path, qint64 bytes)
{
    QByteArray tail;
    WorkFolder::Descriptor file;
    try {
        file.fd = WorkFolder::OpenForReading(path);
    } catch (const Failure&) {
        return tail;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t from = info.st_size > bytes ? info.st_size - bytes : 0;
        tail.resize(qsizetype(info.st_size - from));
        const ssize_t got = ::pread(file.fd, tail.data(), size_t(tail.size()), from);
        tail.resize(got > 0 ? qsizetype(got) : 0);
    }
    return tail;
}

QString encodeLogPath(const QString& workFolder)
{
    return workFolder.isEmpty() ? QString() : workFolder + QStringLiteral("/encode.txt");
}

} // namespace

ConversionRun::ConversionRun(ConversionWindow window)
    : m_window(window), m_procedure(LocationText(QStringLiteral("Form1"), QStringLiteral("PushButton2_Click")))
{
}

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
        p.step(170, [] { Dialogs::current().showMessage(QStringLiteral("Folder does not exist. Please select another folder.")); });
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

    p.step(142, [&] {
        const qint16 probed = Video::GetBitrateOfAVI(sourcePath, m_setup, m_window.bar);
        m_targetBitrate = ConversionRules::TargetBitrate(probed, m_window.choices.quality());
    });
    if (p.condition(144, [&] { return m_targetBitrate >= 1; }))
        encode(sourcePath);
    else
        p.step(154, [&] { m_unreadableFiles += ConversionRules::ListEntry(sourcePath); });
}

void ConversionRun::encode(const QString& sourcePath)
{
    ReportingProcedure& p = m_procedure;
    // "-y" would destroy a source that is also the output; such a file is listed, never touched.
    if (p.condition(146, [&] { return m_sources.containsFile(m_outputPath); })) {
        p.step(146, [&] {
            m_unconvertedFiles += ConversionRules::ListEntry(sourcePath, QStringLiteral("The output ") + m_outputPath
                                                                             + QStringLiteral(" would replace a source file."));
        });
        return;
    }
    QStringList arguments;
    p.step(148, [&] { arguments = ConverterArguments::Encode(m_setup.converter, sourcePath, m_targetBitrate, m_outputPath); });
    const QString logPath = encodeLogPath(m_setup.workFolder);
    WorkFolder::Descriptor log;
    p.step(150, [&] {
        if (!logPath.isEmpty())
            log.fd = WorkFolder::OpenForWriting(logPath);
    });
    p.step(152, [&] {
        const int exitCode = Shell32::RunAndWaitWithProgress({arguments, log.fd}, &m_window.bar, m_window.bar.progressText(),
                                                             TextNumbers::ToInt32(m_window.bar.progressValue()),
                                                             m_window.rows.rowCount());
        if (exitCode != 0)
            m_unconvertedFiles += ConversionRules::ListEntry(sourcePath, failureReason(exitCode));
    });
}

QString ConversionRun::failureReason(int exitCode) const
{
    const int startError = exitCode - ChildProcess::kStartFailureBase;
    if (startError > 0 && startError < 4096)
        return QStringLiteral("The converter could not be started: ") + QString::fromLocal8Bit(std::strerror(startError));
    const QString line = ConversionRules::LastLineOf(tailOf(encodeLogPath(m_setup.workFolder), 4096));
    return line.isEmpty() ? QStringLiteral("The converter ended with code ") + QString::number(exitCode) + QLatin1Char('.') : line;
}

void ConversionRun::finish()
{
    ReportingProcedure& p = m_procedure;
    p.step(158, [&] { m_window.pointer.setMousePointer(DefaultPointer); });
    p.step(160, [&] { m_window.bar.setProgressValue(0); });
    p.step(162, [&] { m_window.bar.setProgressText(QStringLiteral("Progress Bar")); });
    p.step(168, [&] { Dialogs::current().showMessage(ConversionRules::FinalMessage(m_unreadableFiles, m_unconvertedFiles)); });
}
