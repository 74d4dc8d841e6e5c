#include "convert/RecordingDate.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace RecordingDate {
namespace {

// The earliest year an MP4's creation time (seconds since 1904) can hold.
constexpr int kFirstYear = 1904;

// The span of an MP4's creation time: the converter writes it as whole seconds since
// 1904-01-01T00:00:00Z in 32 bits, and stores any date outside this span wrapped round into
// another one (2150 as 2013, 1903 as 2038).
const QDateTime kMp4Epoch(QDate(kFirstYear, 1, 1), QTime(0, 0), QTimeZone::utc());
const QDateTime kPastMp4Span = kMp4Epoch.addSecs(qint64(1) << 32); // 2040-02-06T06:28:16Z

// A camera's clock shows a local time that does not exist when it was not moved on with the
// zone's clocks (the hour skipped in spring): it still counts in the offset before the gap, and
// read so, it lands as far past the gap's start, the time the zone's clocks showed.
QDateTime fromLocalTime(const QDate& date, const QTime& time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    const QDateTime asUtc(date, time, QTimeZone::utc());
    // A day earlier lies before the gap, and no zone moves its clocks twice in a day.
    const int offsetBefore = asUtc.addDays(-1).toLocalTime().offsetFromUtc();
    return asUtc.addSecs(-offsetBefore);
}

const QByteArrayView kMetadataLine("  Metadata:");
const QByteArrayView kTagIndent("    ");

std::optional<QDateTime> toUtc(const QDate& date, const QTime& time, const QTimeZone& zone)
{
    if (!date.isValid() || !time.isValid() || date.year() < kFirstYear)
        return std::nullopt;
    const QDateTime when = zone.isValid() ? QDateTime(date, time, zone) : fromLocalTime(date, time);
    if (!when.isValid())
        return std::nullopt;
    return when.toUTC();
}

int number(const QRegularExpressionMatch& match, int group) { return match.captured(group).toInt(); }

// "Z" is UTC, "+01:00" or "-0500" an offset; an empty zone is invalid, which means local time.
QTimeZone zoneOf(const QString& text)
{
    if (text.isEmpty())
        return {};
    if (text.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0)
        return QTimeZone::utc();
    const int sign = text.startsWith(QLatin1Char('-')) ? -1 : 1;
    const QString digits = QString(text.mid(1)).remove(QLatin1Char(':'));
    return QTimeZone(sign * (digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60));
}

// Year, month and day joined by "-", ":" (the EXIF way) or "/", then an optional time of day and zone.
std::optional<QDateTime> parseNumeric(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})[-:/](\\d{1,2})[-:/](\\d{1,2})"
                                                           "(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?)?"
                                                           " *([Zz]|[+-]\\d{2}:?\\d{2})?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(number(match, 1), number(match, 2), number(match, 3));
    const int milliseconds = QString(match.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(number(match, 4), number(match, 5), number(match, 6), milliseconds);
    return toUtc(date, time, zoneOf(match.captured(8)));
}

// The AVI's IDIT form, "THU NOV 12 10:15:00 2009" in any letter case.
std::optional<QDateTime> parseAviText(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z]{3} +([A-Za-z]{3}) +(\\d{1,2}) +(\\d{1,2}):(\\d{2}):(\\d{2}) +(\\d{4})$"));
    static const QStringList months{QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
                                    QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
                                    QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int month = int(months.indexOf(match.captured(1).toLower())) + 1;
    const QDate date(number(match, 6), month, number(match, 2));
    return toUtc(date, QTime(number(match, 3), number(match, 4), number(match, 5)), {});
}

} // namespace

void TagRule::take(QByteArrayView line)
{
    if (m_place == Place::Done)
        return;
    if (line.startsWith("Input #")) {
        // A second input would be another file; the probe names one.
        m_place = m_place == Place::BeforeInput ? Place::InInput : Place::Done;
        return;
    }
    switch (m_place) {
    case Place::BeforeInput:
    case Place::Done: return;
    case Place::InInput:
        // The file's own block comes first; "Duration:" and the streams follow it.
        m_place =
            line.trimmed() == QByteArrayView("Metadata:") && line.startsWith(kMetadataLine) ? Place::InMetadata : Place::Done;
        return;
    case Place::InMetadata: break;
    }
    if (!line.startsWith(kTagIndent)) {
        m_place = Place::Done;
        return;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return;
    const QByteArrayView key = line.first(colon).trimmed();
    const QString value = QString::fromUtf8(line.sliced(colon + 1)).trimmed();
    if (key == QByteArrayView("creation_time") && m_creationTime.isEmpty())
        m_creationTime = value;
    else if (key == QByteArrayView("date") && m_date.isEmpty())
        m_date = value;
}

std::optional<QDateTime> TagRule::recorded() const
{
    // creation_time holds the time of day (an AVI's IDIT); date is often the day alone (ICRD).
    if (const auto created = parse(m_creationTime))
        return created;
    return parse(m_date);
}

std::optional<QDateTime> parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (const auto numeric = parseNumeric(trimmed))
        return numeric;
    return parseAviText(trimmed);
}

QDateTime fromFileTime(const timespec& time)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000, QTimeZone::utc());
}

QString creationTimeText(const QDateTime& when)
{
    if (!when.isValid() || when < kMp4Epoch || when >= kPastMp4Span)
        return {};
    return when.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace RecordingDate
