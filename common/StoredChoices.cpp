/*
 * Defines every stored choice the header declares as one table entry each: its key, a function
 * giving the default text, a reader that turns stored text into a value and a writer that turns a
 * value back into text. StoredChoice::value() passes the stored text, or the default text when the
 * key is absent, through the reader. Entries marked Unreadable::Default read their default text
 * instead when that fails, while the rest hand the failure to the caller. Text choices read and
 * write their text unchanged, so they never fail to read.
 */
#include "common/StoredChoices.h"

#include "common/Paths.h"
#include "common/TextNumbers.h"

#include <QThread>

namespace StoredChoices {
namespace {

// Never fails, so a text choice never reports an unreadable stored text.
Expected<QString> asIs(const QString& text) { return text; }
QString numberText(qint32 value) { return QString::number(value); }
QString textAsIs(QString text) { return text; }
QString noText() { return {}; }

} // namespace

// No bound of its own: any number that rounds into qint32 is taken, halves to even, so "99.5"
// reads as 100 and "150" as 150.
const StoredChoice<qint32> Quality{SettingKeys::Quality, [] { return QStringLiteral("100"); },
                                   [](const QString& text) { return TextNumbers::toInt32(text); }, numberText};
// The default "1" reads as true through toBool's number path, but storing writes "True" back.
const StoredChoice<bool> SaveToFolder{SettingKeys::SaveToFolder, [] { return QStringLiteral("1"); }, TextNumbers::toBool,
                                      TextNumbers::boolText};
const StoredChoice<bool> SaveBesideSource{SettingKeys::SaveBesideSource, [] { return QStringLiteral("0"); }, TextNumbers::toBool,
                                          TextNumbers::boolText};
// The default folder is worked out again on each read of an absent key, not once at start.
const StoredChoice<QString> OutputFolder{SettingKeys::OutputFolder, Paths::defaultOutputFolder, asIs, textAsIs};
// As many as `clipwend --convert` converts by default: one per processor core.
const StoredChoice<qint32> FilesAtOnce{SettingKeys::FilesAtOnce,
                                       [] { return QString::number(qMax(1, QThread::idealThreadCount())); },
                                       [](const QString& text) -> Expected<qint32> {
                                           // A readable number is clamped rather than refused: "0"
                                           // gives 1 and "200" gives 64. Text that is no number
                                           // fails here, and Unreadable::Default then reads the
                                           // default text through this same clamp, so 128 cores
                                           // give 64.
                                           const Expected<qint32> number = TextNumbers::toInt32(text);
                                           if (!number)
                                               return number;
                                           return qBound(1, *number, 64);
                                       },
                                       numberText, StoredChoice<qint32>::Unreadable::Default};
const StoredChoice<bool> SkipConverted{SettingKeys::SkipConverted, [] { return QStringLiteral("0"); }, TextNumbers::toBool,
                                       TextNumbers::boolText, StoredChoice<bool>::Unreadable::Default};
const StoredChoice<bool> TrashSource{SettingKeys::TrashSource, [] { return QStringLiteral("0"); }, TextNumbers::toBool,
                                     TextNumbers::boolText, StoredChoice<bool>::Unreadable::Default};
const StoredChoice<bool> TrashSourceAgreed{SettingKeys::TrashSourceAgreed, [] { return QStringLiteral("0"); },
                                           TextNumbers::toBool, TextNumbers::boolText, StoredChoice<bool>::Unreadable::Default};

// These default to empty text, which the reader passes through unchanged.
const StoredChoice<QString> LastFolder{SettingKeys::LastFolder, noText, asIs, textAsIs};
const StoredChoice<QString> LastFolderDot{SettingKeys::LastFolderDot, noText, asIs, textAsIs};
const StoredChoice<QString> Extension{SettingKeys::Extension, noText, asIs, textAsIs};
// Empty until the samples were recorded; an empty list unscrambles to no file.
const StoredChoice<QString> Snapshot{SettingKeys::Snapshot, noText, asIs, textAsIs};
const StoredChoice<QString> SnapshotKey{SettingKeys::SnapshotKey, [] { return QStringLiteral("marigold"); }, asIs, textAsIs};
const StoredChoice<QString> WindowGeometry{SettingKeys::WindowGeometry, noText, asIs, textAsIs};

} // namespace StoredChoices
