#include "convert/ConverterProgress.h"

#include <QRegularExpression>

namespace {

// A progress line is short; anything longer without a line end is not the converter's progress
// and is dropped rather than kept growing.
constexpr qsizetype kLongestLine = 4096;

// A count of microseconds; "N/A" and the negative values the converter writes before its first
// frame give nothing.
std::optional<qint64> microsecondCount(const QByteArray& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

void ConverterProgress::feed(const QByteArray& piece)
{
    m_partial += piece;
    qsizetype start = 0;
    for (qsizetype end; (end = m_partial.indexOf('\n', start)) >= 0; start = end + 1)
        takeLine(m_partial.mid(start, end - start));
    m_partial.remove(0, start);
    if (m_partial.size() > kLongestLine)
        m_partial.clear();
}

void ConverterProgress::takeLine(const QByteArray& rawLine)
{
    const QByteArray line = rawLine.trimmed(); // a CR LF line end leaves a CR
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return;
    const QByteArray key = line.left(equals);
    const QByteArray value = line.mid(equals + 1);
    std::optional<qint64> done;
    // out_time_ms holds microseconds too, despite its name; older converters write only it.
    if (key == "out_time_us" || key == "out_time_ms")
        done = microsecondCount(value);
    else if (key == "out_time")
        done = ConverterTimes::clockToMicroseconds(value);
    if (done)
        m_done = *done;
}

namespace ConverterTimes {

std::optional<qint64> clockToMicroseconds(const QByteArray& text)
{
    static const QRegularExpression clock(QStringLiteral("^(\\d+):(\\d\\d):(\\d\\d)(?:\\.(\\d+))?$"));
    const QRegularExpressionMatch match = clock.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 hours = match.captured(1).toLongLong(&ok);
    if (!ok || hours > 1'000'000)
        return std::nullopt;
    const qint64 minutes = match.captured(2).toLongLong();
    const qint64 seconds = match.captured(3).toLongLong();
    if (minutes > 59 || seconds > 59)
        return std::nullopt;
    // The fraction's first six digits are microseconds: ".4" is 400000, ".40" too.
    const QString fraction = (match.captured(4) + QStringLiteral("000000")).left(6);
    return ((hours * 60 + minutes) * 60 + seconds) * 1'000'000 + fraction.toLongLong();
}

void DurationRule::take(QByteArrayView line)
{
    static const QByteArrayView label("Duration: ");
    if (decided)
        return;
    const QByteArrayView text = line.trimmed();
    if (!text.startsWith(label))
        return;
    // The source's own line decides, also when it says N/A: a later line is not about it.
    decided = true;
    const QByteArrayView rest = text.sliced(label.size());
    const qsizetype comma = rest.indexOf(',');
    const std::optional<qint64> parsed = clockToMicroseconds((comma < 0 ? rest : rest.first(comma)).toByteArray());
    if (parsed && *parsed > 0)
        duration = parsed;
}

std::optional<int> percentDone(qint64 microsecondsDone, std::optional<qint64> duration)
{
    if (!duration || *duration <= 0)
        return std::nullopt;
    const qint64 done = qBound<qint64>(0, microsecondsDone, *duration);
    return int(done * 100 / *duration);
}

} // namespace ConverterTimes
