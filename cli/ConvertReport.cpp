#include "cli/ConvertReport.h"

#include "common/Paths.h"
#include "convert/RunProgress.h"

namespace ConvertReport {

QByteArray escapeField(const QByteArray& field)
{
    QByteArray escaped;
    escaped.reserve(field.size());
    for (const char c : field) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        case '\n': escaped += "\\n"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

QByteArray reportLine(SourceResult::Status status, const QByteArray& source, const QByteArray& output, const QString& detail)
{
    return QByteArray(statusWord(status)) + '\t' + escapeField(source) + '\t'
        + (output.isEmpty() ? QByteArray("-") : escapeField(output)) + '\t' + escapeField(detail.toUtf8()) + '\n';
}

QByteArray reportLine(SourceResult::Status status, const QString& source, const QString& output, const QString& detail)
{
    return reportLine(status, Paths::nativePath(source), output.isEmpty() ? QByteArray() : Paths::nativePath(output), detail);
}

QByteArray reportLine(const SourceResult& result)
{
    const bool hasTarget = result.converted() || result.status == SourceResult::Status::Planned;
    const QString detail = hasTarget ? QString::number(result.kilobitsPerSecond) : result.reason;
    return reportLine(result.status, result.source, result.output, detail);
}

QString clockText(qint64 seconds) { return RunProgress::clockText(seconds); }

QString summaryLine(const Totals& totals)
{
    const RunTally& tally = totals.tally;
    QString line = totals.dryRun ? QStringLiteral("clipwend: %1 planned, ").arg(tally.planned)
                                 : QStringLiteral("clipwend: %1 converted, ").arg(tally.converted);
    if (tally.partial > 0)
        line += QStringLiteral("%1 partial, ").arg(tally.partial);
    if (tally.skipped > 0)
        line += QStringLiteral("%1 skipped, ").arg(tally.skipped);
    line += QStringLiteral("%1 unreadable, %2 failed").arg(tally.unreadable).arg(tally.failed);
    if (tally.stopped > 0)
        line += QStringLiteral(", %1 stopped").arg(tally.stopped);
    line += QStringLiteral(" in ") + clockText(totals.elapsedMs / 1000);
    if (totals.interrupted)
        line += QStringLiteral(" (interrupted)");
    return line;
}

} // namespace ConvertReport
