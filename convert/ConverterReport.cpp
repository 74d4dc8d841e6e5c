#include "convert/ConverterReport.h"

#include "common/Expected.h"
#include "common/SystemCalls.h"
#include "convert/ConverterProgress.h"
#include "convert/RecordingDate.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ConverterReport {
namespace {

// Breaks a byte stream into lines, whatever size its chunks have; a CR LF split between two
// chunks is still one line end.
class LineSplitter {
public:
    explicit LineSplitter(const std::function<void(QByteArrayView)>& onLine, bool skipFirst)
        : m_onLine(onLine), m_skipping(skipFirst)
    {}

    void feed(const char* data, qsizetype size)
    {
        const char* const end = data + size;
        while (data < end) {
            if (m_afterCr && *data == '\n') {
                m_afterCr = false;
                ++data;
                continue;
            }
            m_afterCr = false;
            const char* stop = data;
            while (stop < end && *stop != '\n' && *stop != '\r')
                ++stop;
            if (!m_skipping) {
                const qsizetype room = kLineCap - m_line.size();
                m_line.append(data, std::min<qsizetype>(room, stop - data));
            }
            if (stop == end)
                return;
            m_afterCr = *stop == '\r';
            endLine();
            data = stop + 1;
        }
    }

    void finish()
    {
        if (!m_line.isEmpty())
            endLine();
    }

private:
    void endLine()
    {
        if (!m_skipping)
            m_onLine(QByteArrayView(m_line));
        m_skipping = false;
        m_line.clear();
    }

    const std::function<void(QByteArrayView)>& m_onLine;
    QByteArray m_line;
    bool m_skipping;
    bool m_afterCr = false;
};

ssize_t preadRetrying(int fd, char* buffer, size_t size, qint64 offset)
{
    return retryOnInterrupt([&] { return ::pread(fd, buffer, size, off_t(offset)); });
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

const char* const kLevels[] = {"quiet", "panic", "fatal", "error", "warning", "info", "verbose", "debug", "trace"};

// The converter's line with its level tag taken out, and that level ("" when it has none). With
// "-loglevel level+..." a line reads "[error] text", or "[mp4 @ 0x...] [error] text" when a part of
// the converter speaks.
struct LeveledLine {
    QByteArray level;
    QByteArray text;
};

LeveledLine splitLevel(QByteArrayView line)
{
    qsizetype pos = 0;
    for (int prefix = 0; prefix < 4 && pos < line.size() && line[pos] == '['; ++prefix) {
        const qsizetype close = line.indexOf(']', pos);
        if (close < 0)
            break;
        const QByteArrayView token = line.sliced(pos + 1, close - pos - 1);
        qsizetype after = close + 1;
        if (after < line.size() && line[after] == ' ')
            ++after;
        for (const char* level : kLevels) {
            if (token == QByteArrayView(level))
                return {token.toByteArray(), line.first(pos).toByteArray() + line.sliced(after).toByteArray()};
        }
        pos = after;
    }
    return {QByteArray(), line.toByteArray()};
}

// Progress and the closing statistics: "frame=  12 fps=..." or "size= 256kB time=..." (rewritten
// with CR while the converter runs) and "video:120kB audio:16kB subtitle:0kB ...".
bool isProgressLine(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    return trimmed.startsWith("frame=") || trimmed.startsWith("size=")
        || (trimmed.startsWith("video:") && trimmed.contains("kB audio:"));
}

QString lineText(const QByteArray& text) { return QString::fromUtf8(text).trimmed(); }

// The last "[fatal]" line, else the first of the last run of "[error]" lines; empty when the
// report has neither.
QString errorLineOf(const QByteArray& reportTail)
{
    QByteArray fatal;
    QByteArray runStart;
    QByteArray lastRunStart;
    bool inRun = false;
    forEachLineOf(reportTail, [&](QByteArrayView line) {
        const LeveledLine leveled = splitLevel(line);
        if (leveled.level == "fatal" || leveled.level == "panic") {
            fatal = leveled.text;
        } else if (leveled.level == "error") {
            if (!inRun)
                runStart = leveled.text;
            inRun = true;
            lastRunStart = runStart;
        } else if (!line.trimmed().isEmpty()) {
            inRun = false;
        }
    });
    return lineText(fatal.isEmpty() ? lastRunStart : fatal);
}

// The line the converter writes about the source as a whole, "  Duration: 00:01:23.4, start:
// 0.000000, bitrate: 1047 kb/s"; the streams and their tags follow it, and a tag's value that
// holds a line end goes on behind an indented ": ", so no title can pass for it. A tag's name is
// printed as it is, though, line ends and all (a NUT file may carry one that reads like this
// line), and the converter's own line then cannot be told apart: a report with more than one
// such line gives none.
class SourceLineRule {
public:
    void take(QByteArrayView line)
    {
        if (!line.trimmed().startsWith(QByteArrayView("Duration: ")))
            return;
        if (++m_seen == 1)
            m_line = line.toByteArray();
    }

    std::optional<QByteArray> line() const { return m_seen == 1 ? std::optional(m_line) : std::nullopt; }

private:
    QByteArray m_line;
    int m_seen = 0;
};

// The probe's rule, over the source's line alone (SourceLineRule).
struct BitrateRule {
    QString extracted;

    void take(QByteArrayView bytes)
    {
        static const QString label = QStringLiteral("bitrate: ");
        if (!bytes.contains(QByteArrayView("bitrate")))
            return;
        const QString line = QString::fromUtf8(bytes);
        // Without "bitrate: " the ten characters are taken from the ninth character on.
        const qsizetype found = line.indexOf(label);
        if (found >= 0 && takeWholeNumber(line.mid(found + label.size())))
            return;
        extracted = trimBlanks(line.mid(found < 0 ? 8 : found + label.size(), 10));
        extracted.remove(QStringLiteral("kb/s"));
    }

    // Ten characters hold a bitrate of up to five digits and its unit; a larger one (raw or
    // lossless captures reach six) would be cut inside its unit. Such a field, up to the line's
    // end or its next comma, is read whole.
    bool takeWholeNumber(QString field)
    {
        static const QString unit = QStringLiteral(" kb/s");
        const qsizetype comma = field.indexOf(QLatin1Char(','));
        if (comma >= 0)
            field.truncate(comma);
        field = trimBlanks(field);
        if (field.size() <= 10 || !field.endsWith(unit))
            return false;
        const QString number = field.chopped(unit.size());
        if (!std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }))
            return false;
        extracted = number;
        return true;
    }
};

// The number of channels a layout name stands for: "mono", "stereo", "6 channels", "5.1(side)"
// (five and one); 0 for a name not known here.
int channelsOf(const QString& layout)
{
    static const QRegularExpression counted(QStringLiteral("^(\\d+) channels"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d)\\.(\\d)(?:\\(|$)"));
    static const QHash<QString, int> named{{QStringLiteral("mono"), 1},      {QStringLiteral("stereo"), 2},
                                           {QStringLiteral("downmix"), 2},   {QStringLiteral("quad"), 4},
                                           {QStringLiteral("hexagonal"), 6}, {QStringLiteral("octagonal"), 8}};
    if (const auto it = named.find(layout.section(QLatin1Char('('), 0, 0)); it != named.end())
        return *it;
    if (const QRegularExpressionMatch m = counted.match(layout); m.hasMatch())
        return m.captured(1).toInt();
    if (const QRegularExpressionMatch m = dotted.match(layout); m.hasMatch())
        return m.captured(1).toInt() + m.captured(2).toInt();
    return 0;
}

// Every audio track's line adds a track: its bitrate is the first field after "Audio:" that is a
// whole number of "kb/s", its layout the field after the sample rate. The codec's description
// comes first, in brackets, but never holds such fields.
struct AudioRule {
    QList<SourceAudio> tracks;

    void take(QByteArrayView line)
    {
        static const QRegularExpression track(QStringLiteral("^\\s*Stream #\\d+:\\d+\\S*: Audio: "));
        static const QRegularExpression rate(QStringLiteral(", (\\d{1,9}) kb/s(?:,| |$)"));
        static const QRegularExpression layout(QStringLiteral(", \\d+ Hz, ([^,]+)"));
        if (!line.contains(QByteArrayView(": Audio: ")))
            return;
        const QString text = QString::fromUtf8(line);
        const QRegularExpressionMatch start = track.match(text);
        if (!start.hasMatch())
            return;
        SourceAudio audio;
        if (const QRegularExpressionMatch m = rate.match(text, start.capturedEnd()); m.hasMatch())
            audio.kilobits = m.captured(1).toInt();
        if (const QRegularExpressionMatch m = layout.match(text, start.capturedEnd()); m.hasMatch())
            audio.channels = channelsOf(m.captured(1).trimmed());
        tracks.append(audio);
    }
};

QString bitrateTextOf(const SourceLineRule& source)
{
    BitrateRule rule;
    if (const std::optional<QByteArray> line = source.line())
        rule.take(*line);
    return rule.extracted;
}

} // namespace

void forEachLineOf(QByteArrayView text, const std::function<void(QByteArrayView)>& onLine)
{
    LineSplitter splitter(onLine, false);
    splitter.feed(text.data(), text.size());
    splitter.finish();
}

Expected<void> forEachLine(int fd, const QString& name, qint64 from, const std::function<void(QByteArrayView)>& onLine)
{
    bool cut = false;
    if (from > 0) {
        char before = '\n';
        const ssize_t got = preadRetrying(fd, &before, 1, from - 1);
        if (got < 0)
            return Failure::fromErrno(errno, name);
        cut = got == 1 && before != '\n' && before != '\r';
    }
    LineSplitter splitter(onLine, cut);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (qint64 offset = from;;) {
        const ssize_t got = preadRetrying(fd, buffer.data(), size_t(buffer.size()), offset);
        if (got < 0)
            return Failure::fromErrno(errno, name);
        if (got == 0)
            break;
        splitter.feed(buffer.constData(), qsizetype(got));
        offset += got;
    }
    splitter.finish();
    return {};
}

Expected<QString> bitrateTextOf(int fd, const QString& name)
{
    SourceLineRule source;
    if (const Expected<void> read = forEachLine(fd, name, 0, [&](QByteArrayView line) { source.take(line); }); !read)
        return read.failure();
    return bitrateTextOf(source);
}

Expected<ProbeReading> readProbe(int fd, const QString& name)
{
    SourceLineRule source;
    RecordingDate::TagRule date;
    AudioRule audio;
    const Expected<void> read = forEachLine(fd, name, 0, [&](QByteArrayView line) {
        source.take(line);
        date.take(line);
        audio.take(line);
    });
    if (!read)
        return read.failure();
    ConverterTimes::DurationRule duration;
    if (const std::optional<QByteArray> line = source.line())
        duration.take(*line);
    return ProbeReading{bitrateTextOf(source), duration.duration, date.recorded(), audio.tracks};
}

QList<SourceAudio> audioTracksOf(QByteArrayView report)
{
    AudioRule rule;
    forEachLineOf(report, [&](QByteArrayView line) { rule.take(line); });
    return rule.tracks;
}

QString bitrateTextOf(QByteArrayView report)
{
    SourceLineRule source;
    forEachLineOf(report, [&](QByteArrayView line) { source.take(line); });
    return bitrateTextOf(source);
}

Expected<QByteArray> tailOf(int fd, const QString& name, qint64 bytes)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Failure::fromErrno(errno, name);
    QByteArray tail;
    const Expected<void> read = forEachLine(fd, name, qMax<qint64>(0, qint64(info.st_size) - bytes), [&](QByteArrayView line) {
        tail.append(line);
        tail.append('\n');
    });
    if (!read)
        return read.failure();
    return tail;
}

QString causeLineOf(const QByteArray& reportTail)
{
    const QString error = errorLineOf(reportTail);
    if (!error.isEmpty())
        return error;
    QString last;
    forEachLineOf(reportTail, [&](QByteArrayView line) {
        const LeveledLine leveled = splitLevel(line);
        if (!leveled.text.trimmed().isEmpty() && !isProgressLine(leveled.text))
            last = lineText(leveled.text);
    });
    return last;
}

QString failureReason(const ConverterExit& exit, const QByteArray& reportTail, Mp4Check::Mp4State output)
{
    switch (exit.kind) {
    case ConverterExit::NotStarted:
        return QCoreApplication::translate("ConversionReasons", "The converter could not be started: %1")
            .arg(QString::fromLocal8Bit(std::strerror(exit.code)));
    case ConverterExit::Signalled:
        return QCoreApplication::translate("ConversionReasons", "The converter was stopped by signal %1 (%2).")
            .arg(QString::number(exit.code), QString::fromLocal8Bit(::strsignal(exit.code)));
    case ConverterExit::Unseen:
        return QCoreApplication::translate("ConversionReasons",
                                           "How the converter ended could not be seen, so its MP4 file is not trusted.");
    case ConverterExit::Exited: break;
    }
    if (exit.code != 0) {
        const QString cause = causeLineOf(reportTail);
        return cause.isEmpty()
            ? QCoreApplication::translate("ConversionReasons", "The converter ended with code %1.").arg(exit.code)
            : cause;
    }
    if (output == Mp4Check::Mp4State::Complete)
        return {};
    // The converter can end with 0 after failing to write the file's end (a full disk), so only its
    // error lines are worth quoting here.
    const QString cause = errorLineOf(reportTail);
    const QString what = output == Mp4Check::Mp4State::Empty
        ? QCoreApplication::translate("ConversionReasons", "The converter wrote no MP4 file")
        : QCoreApplication::translate("ConversionReasons", "The converter did not complete the MP4 file");
    return cause.isEmpty() ? what + QLatin1Char('.') : what + QStringLiteral(": ") + cause;
}

bool reportsFullDisk(const QByteArray& reportTail)
{
    // The converter sets no locale, so it writes the system's words in English; the words of
    // this program's locale are looked for too, in case it ever does.
    QList<QByteArray> causes{QByteArrayLiteral(": No space left on device"), QByteArrayLiteral(": Disk quota exceeded")};
    for (const int number : {ENOSPC, EDQUOT})
        causes.append(QByteArrayLiteral(": ") + QByteArray(std::strerror(number)));
    bool full = false;
    forEachLineOf(reportTail, [&](QByteArrayView line) {
        const LeveledLine leveled = splitLevel(line);
        if (leveled.level != "error" && leveled.level != "fatal" && leveled.level != "panic")
            return;
        const QByteArray text = leveled.text.trimmed();
        full = full || std::any_of(causes.begin(), causes.end(), [&](const QByteArray& cause) { return text.endsWith(cause); });
    });
    return full;
}

QString brokenConverterReason(const ConverterExit& exit, const QByteArray& reportTail)
{
    if (exit.kind == ConverterExit::Exited && exit.code != 126 && exit.code != 127)
        return {};
    return failureReason(exit, reportTail, Mp4Check::Mp4State::Empty);
}

} // namespace ConverterReport
