/*
 * Builds the tab-separated report lines and the summary line of a command-line conversion. Every
 * path and detail field goes through escapeField, so each report stays on one line. The QString
 * overload turns paths into native bytes and hands them to the byte overload. The SourceResult
 * overload picks the detail and can add a trash field. summaryLine reads the run's tally and trash
 * flags, names only the counts that matter and ends with the elapsed clock.
 */
#include "cli/ConvertReport.h"

#include "common/Paths.h"
#include "convert/RunProgress.h"

#include <QLocale>

namespace ConvertReport {
namespace {

// The trash column: what happened to the source, or the reason it stayed where it was.
QString trashField(const SourceResult& result)
{
    switch (result.trash) {
    case SourceResult::Trash::NotAsked: break;
    case SourceResult::Trash::Moved: return QStringLiteral("trashed");
    case SourceResult::Trash::WouldMove: return QStringLiteral("would move");
    case SourceResult::Trash::Stayed: return result.trashReason;
    }
    // Reached when trashing was not asked (the break above).
    return QStringLiteral("-");
}

// What the sources moved to the trash take, as a file manager gives sizes: "12.6 MB".
QString sizeText(qint64 bytes) { return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); }

} // namespace

QByteArray escapeField(const QByteArray& field)
{
    QByteArray escaped;
    // The escaped field is at least as long as the input, because each escape only adds bytes.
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
    // With no tab or line feed left inside a field, a script that splits on tabs finds exactly
    // four fields; an empty output still fills its field with "-".
    return QByteArray(statusWord(status)) + '\t' + escapeField(source) + '\t'
        + (output.isEmpty() ? QByteArray("-") : escapeField(output)) + '\t' + escapeField(detail.toUtf8()) + '\n';
}

QByteArray reportLine(SourceResult::Status status, const QString& source, const QString& output, const QString& detail)
{
    return reportLine(status, Paths::nativePath(source), output.isEmpty() ? QByteArray() : Paths::nativePath(output), detail);
}

QByteArray reportLine(const SourceResult& result, bool withTrashField)
{
    // Converted and planned sources report their target kb/s; every other status reports its
    // reason.
    const bool hasTarget = result.converted() || result.status == SourceResult::Status::Planned;
    const QString detail = hasTarget ? QString::number(result.kilobitsPerSecond) : result.reason;
    QByteArray line = reportLine(result.status, result.source, result.output, detail);
    if (withTrashField)
        line.insert(line.size() - 1, '\t' + escapeField(trashField(result).toUtf8()));
    return line;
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
    // A dry run only counts what would go to the trash; a real run adds the total size freed.
    if (totals.trashSources && totals.dryRun)
        line += QStringLiteral(", would move %1 to the trash").arg(tally.wouldTrash);
    else if (totals.trashSources)
        line += QStringLiteral(", %1 moved to the trash (%2, free once the trash is emptied)")
                    .arg(tally.trashed)
                    .arg(sizeText(tally.trashedBytes));
    if (totals.trashSources && tally.keptInPlace > 0)
        line += QStringLiteral(", %1 left in place").arg(tally.keptInPlace);
    // Whole seconds, cut down: 192500 ms gives 192 s, which clockText shows as "3:12".
    line += QStringLiteral(" in ") + clockText(totals.elapsedMs / 1000);
    if (totals.interrupted)
        line += QStringLiteral(" (interrupted)");
    return line;
}

} // namespace ConvertReport
