#include "convert/BitrateProbe.h"

#include "common/TextNumbers.h"
#include "common/ErrorReport.h"
#include "common/Failure.h"
#include "common/MainPaths.h"
#include "convert/ConversionRules.h"
#include "convert/ConverterArguments.h"
#include "convert/CommandRunner.h"
#include "convert/WorkFolder.h"
#include "filelist/FolderFiles.h"

#include <cerrno>
#include <unistd.h>

namespace Video {
namespace {

QByteArray readAll(int fd, const QString& path)
{
    QByteArray content;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return content;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw Failure::fromErrno(errno, path);
        }
        content.append(buffer, got);
    }
}

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

QString ReportPath(const QString& workFolder)
{
    return workFolder.isEmpty() ? QString() : workFolder + QStringLiteral("/out.txt");
}

QString BitrateTextOf(const QByteArray& report)
{
    static const QString word = QStringLiteral("bitrate");
    static const QString label = QStringLiteral("bitrate: ");
    QString extracted;
    const QStringList lines = ConversionRules::LinesOf(report);
    for (const QString& line : lines) {
        if (!line.contains(word))
            continue;
        // Without "bitrate: " the ten characters are taken from the ninth character on.
        const qsizetype found = line.indexOf(label);
        extracted = line.mid(found < 0 ? 8 : found + label.size(), 10);
        extracted = trimBlanks(extracted);
        extracted.remove(QStringLiteral("kb/s"));
    }
    return extracted;
}

qint16 GetBitrateOfAVI(const QString& sourcePath, const ProbeSetup& setup, ProgressDisplay& bar)
{
    ReportingProcedure procedure(LocationText(QStringLiteral("Video"), QStringLiteral("GetBitrateOfAVI")));
    QString extracted;
    procedure.setExtraText([&] {
        return QStringLiteral("\r\n\r\nf: ") + sourcePath + QStringLiteral("\r\nkbps: ") + extracted;
    });

    const QString report = ReportPath(setup.workFolder);
    QStringList arguments;
    WorkFolder::Descriptor reportOut;
    qint16 result = 0;

    // A stale report must go first, so a converter that cannot start yields 0, not the bitrate
    // of the previous file.
    procedure.step(100, [&] { Main::DeleteFileQuietly(report); });
    procedure.step(102, [&] { arguments = ConverterArguments::Probe(setup.converter, sourcePath); });
    const bool reportCreated = procedure.step(104, [&] {
        if (!report.isEmpty())
            reportOut.fd = WorkFolder::OpenForWriting(report);
    }) && reportOut.fd >= 0;
    // A report we could not create is not ours to read: the probe ends with 0 after that one dialog.
    if (reportCreated) {
        // Only a regular file is handed over: the converter would wait forever for a FIFO's
        // writer or read a device without end, and the run would never finish.
        procedure.step(106, [&] {
            if (AddFolder::FileIsAccessible(sourcePath))
                Shell32::RunAndWait({arguments, reportOut.fd}, bar);
        });
        procedure.step(108, [&] { reportOut.reset(); });
        if (procedure.condition(110, [&] { return Main::FileExists(report); })) {
            WorkFolder::Descriptor reportIn;
            const bool opened = procedure.step(112, [&] { reportIn.fd = WorkFolder::OpenForReading(report); });
            if (opened)
                procedure.step(116, [&] { extracted = BitrateTextOf(readAll(reportIn.fd, report)); });
            procedure.step(128, [&] { reportIn.reset(); });
        }
    }
    if (procedure.condition(130, [&] { return TextNumbers::IsNumeric(extracted); }))
        procedure.step(132, [&] { result = TextNumbers::ToInt16(extracted); });
    else
        procedure.step(136, [&] { result = 0; });
    return result;
}

} // namespace Video
