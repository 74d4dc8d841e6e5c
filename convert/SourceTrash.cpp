/*
 * Decides whether a finished source may leave for the desktop's trash, moves it, and words the
 * run's totals. dispose checks in a fixed order: the result's status and output, that the source
 * is still the very file opened, that its MP4 still proves whole, and only then the move. The
 * first objection found becomes trashReason, and the result stays Stayed. plan only marks dry-run
 * results, and countsText turns a RunTally into the final message's sentences.
 */
#include "convert/SourceTrash.h"

#include "common/DesktopTrash.h"
#include "common/Paths.h"
#include "convert/ExistingResults.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace SourceTrash {
namespace {

bool mayGo(const SourceResult& result)
{
    // Partial, Failed, Stopped and the rest never go, nor a converted or skipped result without a
    // published output.
    return (result.status == SourceResult::Status::Converted || result.status == SourceResult::Status::Skipped)
        && !result.output.isEmpty();
}

// The proof a run that leaves finished sources alone asks of an MP4 already there: whole, its
// media there, dated like the source and as long as the source declares.
bool provenWhole(const SourceResult& result)
{
    ExistingResults::SourceFacts source = ExistingResults::readSource(result.source);
    const ExistingResults::Mp4Facts mp4 = ExistingResults::readMp4(result.output);
    if (ExistingResults::matching(source, mp4) != ExistingResults::Match::None)
        return true;
    // A second match is tried only when usePicturesEnd says so for this source.
    return ExistingResults::usePicturesEnd(source) && ExistingResults::matching(source, mp4) != ExistingResults::Match::None;
}

// Why the source is not the file that was converted, or nothing when it is.
QString changedReason(const SourceResult& result)
{
    struct stat now {};
    if (!result.sourceIdentity)
        return QCoreApplication::translate("SourceTrash", "It was not opened, so nothing proves what was converted.");
    // lstat rather than stat, so a name that is a link is seen as the link itself and refused
    // below.
    if (::lstat(Paths::nativePath(result.source).constData(), &now) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(now.st_mode))
        return QCoreApplication::translate("SourceTrash", "Its name is a link: the link and its file stay where they are.");
    if (!(FileIdentity::of(now) == *result.sourceIdentity))
        return QCoreApplication::translate("SourceTrash", "It was changed after it was converted.");
    return {};
}

} // namespace

void dispose(SourceResult& result)
{
    if (!mayGo(result))
        return;
    // Marked Stayed first, so every early return below leaves a stayed source with its reason.
    result.trash = SourceResult::Trash::Stayed;
    result.trashReason = changedReason(result);
    // An empty reason means the source is unopened-proof free: it was opened and is still that
    // file.
    if (!result.trashReason.isEmpty())
        return;
    if (!provenWhole(result)) {
        result.trashReason =
            QCoreApplication::translate("SourceTrash", "Its MP4 %1 is no longer its complete result.").arg(result.output);
        return;
    }
    const Expected<QString> moved = DesktopTrash::moveToTrash(result.source, result.sourceIdentity);
    if (!moved) {
        result.trashReason = moved.failure().description();
        return;
    }
    result.trash = SourceResult::Trash::Moved;
    result.trashReason.clear();
    // sourceIdentity is present here, since changedReason returns a reason whenever it is missing.
    result.trashedBytes = result.sourceIdentity->size;
}

QString countsText(const RunTally& tally)
{
    const QLocale locale;
    QStringList sentences;
    // Each sentence appears only for a nonzero count; with both zero the empty list joins to an
    // empty string.
    if (tally.trashed > 0)
        sentences << QCoreApplication::translate(
                         "SourceTrash", "AVI files moved to the trash: %1 (%2); the space comes free when the trash is emptied.")
                         .arg(locale.toString(tally.trashed),
                              locale.formattedDataSize(tally.trashedBytes, 1, QLocale::DataSizeSIFormat));
    if (tally.keptInPlace > 0)
        sentences << QCoreApplication::translate("SourceTrash", "AVI files that stay where they are: %1; their rows say why.")
                         .arg(locale.toString(tally.keptInPlace));
    return sentences.join(u' ');
}

void plan(SourceResult& result)
{
    // Planned results, and converted or skipped ones with an output, are marked; all others keep
    // their trash value.
    if (result.status == SourceResult::Status::Planned || mayGo(result))
        result.trash = SourceResult::Trash::WouldMove;
}

} // namespace SourceTrash
