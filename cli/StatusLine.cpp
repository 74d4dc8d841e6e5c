/*
 * Fits one status line of a running conversion into a given terminal width. The line starts with
 * the done count, then tries narrower layouts in turn: names cut to 24, then 12 characters; then a
 * "+N more" count for sources that do not fit; then no elapsed and remaining times. runningText
 * tries the longest list of running entries first. The last resort is the head alone, cut to the
 * width.
 */
#include "cli/StatusLine.h"

#include "common/Paths.h"

#include <QStringList>

namespace StatusLine {

namespace {

const QString kSeparator = QStringLiteral(" | ");

QString printable(QString name)
{
    // Control characters in a file name become '?', so the status line carries none of them.
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return name;
}

// Keeps the start and the end (where the extension is) of a long name.
QString shortened(const QString& name, qsizetype longest)
{
    // Below 8 there is no room for a start, the three dots and a four-character tail. For example,
    // "MVI_0001_long_name.AVI" at 12 gives "MVI_0...AVI" plus the dot: "MVI_0" + "..." + ".AVI".
    if (name.size() <= longest || longest < 8)
        return name;
    const qsizetype tail = 4;
    return name.left(longest - 3 - tail) + QStringLiteral("...") + name.right(tail);
}

QString entryText(const RunningSource& source, qsizetype longestName)
{
    const QString name = shortened(printable(Paths::fileNamePart(source.path)), longestName);
    const QString percent = source.percent ? QString::number(*source.percent) + QLatin1Char('%') : QStringLiteral("--%");
    return name + QLatin1Char(' ') + percent;
}

// The running sources, the first ones that fit in room characters and a count of the others.
QString runningText(const QList<RunningSource>& running, qsizetype longestName, qsizetype room, bool mayCount)
{
    QStringList entries;
    for (const RunningSource& source : running)
        entries.append(entryText(source, longestName));
    // Without mayCount the loop runs once, so the entries are shown all or not at all. With it,
    // the count can go down to nothing but "+3 more".
    for (qsizetype shown = entries.size(); shown >= (mayCount ? 0 : entries.size()); --shown) {
        QStringList parts = entries.mid(0, shown);
        if (shown < entries.size())
            parts.append(QStringLiteral("+%1 more").arg(entries.size() - shown));
        const QString text = parts.join(QStringLiteral(", "));
        if (text.size() <= room)
            return text;
    }
    return {};
}

} // namespace

QString text(const Snapshot& snapshot, int width)
{
    const QString head = QStringLiteral("%1/%2 done").arg(snapshot.finished).arg(snapshot.total);
    const std::optional<qint64> left = RunProgress::secondsLeft(snapshot);
    const QString times = RunProgress::clockText(snapshot.elapsedMs / 1000) + QStringLiteral(" elapsed, ")
        + (left ? RunProgress::clockText(*left) : QStringLiteral("--:--")) + QStringLiteral(" left");
    // A negative width counts as no room.
    const qsizetype room = qMax(0, width);

    auto line = [&](const QString& running, const QString& tail) {
        QStringList parts{head};
        for (const QString& part : {running, tail})
            if (!part.isEmpty())
                parts.append(part);
        return parts.join(kSeparator);
    };
    // Widest first; each step gives up a little more until the line fits.
    struct Attempt {
        qsizetype longestName;
        bool mayCount;
        bool withTimes;
    };
    const Attempt attempts[] = {{24, false, true}, {12, false, true}, {12, true, true}, {12, true, false}};
    for (const Attempt& attempt : attempts) {
        const QString tail = attempt.withTimes ? times : QString();
        if (snapshot.running.isEmpty()) {
            if (line({}, tail).size() <= room)
                return line({}, tail);
            continue;
        }
        // The width of "head | tail" plus the separator that will stand before the running part.
        const qsizetype fixed = line({}, tail).size() + kSeparator.size();
        const QString running = runningText(snapshot.running, attempt.longestName, room - fixed, attempt.mayCount);
        if (!running.isEmpty())
            return line(running, tail);
        // When even a bare count does not fit, the line without running sources is taken before
        // the times are dropped.
        if (attempt.mayCount && line({}, tail).size() <= room)
            return line({}, tail);
    }
    return head.left(room);
}

} // namespace StatusLine
