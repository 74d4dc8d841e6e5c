#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <ctime>
#include <optional>

// When a source was recorded, so that the MP4 standing in for it sorts where the clip belongs in
// a gallery.
//
// Cameras write their clock's local time without a zone, while an MP4's creation time is UTC.
// A date without a zone is therefore read as local time of this machine's zone (TZ, else the
// system's) and turned into UTC, so a gallery in that zone shows what the camera's clock said. A
// local time the zone skipped (summer time's gap) is read as the time as far past the gap's start.
// A date that carries a zone ("Z", "+01:00") is taken as it says.
namespace RecordingDate {

// The source's own date tags in the probe's report, one line at a time. Only the first input's
// file-level block counts:
//     Input #0, avi, from '/dev/fd/3':
//       Metadata:
//         creation_time   : 2009-11-12 10:15:00
//         date            : 2009-11-12
// The converter shows an AVI's IDIT chunk as creation_time (already turned from
// "THU NOV 12 10:15:00 2009" into that form) and its ICRD chunk as date; other containers name
// their own dates the same way. A stream's metadata, indented deeper after the "Duration:" line,
// is not the file's.
class TagRule {
public:
    void take(QByteArrayView line);
    // creation_time when it reads as a date, else date; nothing when neither does.
    std::optional<QDateTime> recorded() const;

private:
    enum class Place { BeforeInput, InInput, InMetadata, Done };
    Place m_place = Place::BeforeInput;
    QString m_creationTime;
    QString m_date;
};

// A date as tags and cameras write it, in UTC: "2009-11-12 10:15:00", "2009-11-12T10:15:00.5Z",
// "2009:11:12 10:15:00", "2009/11/12 10:15", "2009-11-12" (midnight), "2009-11-12T10:15:00+01:00"
// and the AVI's own "THU NOV 12 10:15:00 2009". Nothing for anything else, for a clock that was
// never set ("0000:00:00 00:00:00") and for years an MP4 cannot hold (before 1904).
std::optional<QDateTime> parse(const QString& text);

// A file time as a date in UTC, to the millisecond.
QDateTime fromFileTime(const timespec& time);

// The value of the converter's "-metadata creation_time=", in UTC with its zone spelt out
// ("2009-11-12T09:15:00.000Z"), so the converter does not apply a zone of its own. Empty for an
// invalid date and for one the MP4 cannot hold exactly: before 1904-01-01T00:00:00Z or from
// 2040-02-06T06:28:16Z on (2^32 seconds later), which the converter would store as a wrong date.
QString creationTimeText(const QDateTime& when);

} // namespace RecordingDate
