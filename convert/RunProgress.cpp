#include "convert/RunProgress.h"

#include "common/Expected.h"
#include "common/Paths.h"
#include "common/UniqueFd.h"
#include "convert/ConverterProgress.h"
#include "convert/ConverterReport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <fcntl.h>

namespace RunProgress {

namespace {

constexpr qint64 kEstimateAfterMs = 3000;
constexpr double kEstimateAfterShare = 0.05;

double averageKnown(const SourceTimes& times)
{
    // Without any known duration each source weighs one unit, so they all count the same.
    return times.sourcesKnown > 0 ? double(times.sourceTimeKnown) / times.sourcesKnown : 1.0;
}

} // namespace

std::optional<qint64> secondsLeft(const SourceTimes& times)
{
    // A source still to do whose length nobody knows could be a minute or an hour: reckoning it
    // at the average so far promised "0:12 left" a minute before the end. No estimate then.
    if (times.sourceTimeDone <= 0 || times.elapsedMs <= 0 || times.sourcesUnknown > 0)
        return std::nullopt;
    const double left = qMax(0.0, double(times.sourceTimeKnown - times.sourceTimeDone));
    // The first moments of a run go to probing and starting the converter, which encode no source
    // time; the speed read from them stretches that start over the whole run (a 30-second run
    // first said "9:08 left"). So no estimate before the run has gone on a few seconds and done a
    // twentieth of its source time, by when the start weighs little.
    const double doneShare = double(times.sourceTimeDone) / (double(times.sourceTimeDone) + left);
    if (times.elapsedMs < kEstimateAfterMs || doneShare < kEstimateAfterShare)
        return std::nullopt;
    const double millisecondsLeft = left * double(times.elapsedMs) / double(times.sourceTimeDone);
    return qint64((millisecondsLeft + 999.0) / 1000.0);
}

double percentDone(const SourceTimes& times)
{
    const double average = averageKnown(times);
    const double whole = double(times.sourceTimeKnown) + average * (times.sourcesUnknown + times.finishedUnknown);
    if (whole <= 0)
        return 0;
    const double done = double(times.sourceTimeDone) + average * times.finishedUnknown;
    return qBound(0.0, done / whole * 100.0, 100.0);
}

QString clockText(qint64 seconds)
{
    seconds = qMax<qint64>(0, seconds);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QString::number(minutes) + QLatin1Char(':') + secondsText;
    return QString::number(hours) + QLatin1Char(':') + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'))
        + QLatin1Char(':') + secondsText;
}

qint64 microsecondsDone(const QString& progressPath)
{
    const UniqueFd file(::open(Paths::nativePath(progressPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isOpen())
        return 0;
    ConverterProgress progress;
    const Expected<QByteArray> tail = ConverterReport::tailOf(file.get(), progressPath, 4096);
    if (!tail)
        return 0;
    progress.feed(*tail);
    return progress.microsecondsDone();
}

double RisingPercent::next(const SourceTimes& times)
{
    m_shown = qMax(m_shown, percentDone(times));
    return m_shown;
}

QString barText(const Snapshot& snapshot)
{
    const QLocale locale;
    const auto percentText = [&](int percent) {
        //: How far a file in work has come
        return QCoreApplication::translate("RunProgress", "%1 %").arg(locale.toString(percent));
    };
    QStringList parts;
    if (snapshot.running.size() == 1 && snapshot.running.first().percent)
        parts << percentText(*snapshot.running.first().percent);
    //: How many files of the run are begun, e.g. "3 of 20"
    parts << QCoreApplication::translate("RunProgress", "%1 of %2")
                 .arg(locale.toString(snapshot.finished + int(snapshot.running.size())), locale.toString(snapshot.total));
    if (const std::optional<qint64> left = secondsLeft(snapshot))
        //: The time the run still takes, e.g. "1:10 left"
        parts << QCoreApplication::translate("RunProgress", "%1 left").arg(clockText(*left));
    const QString details = parts.join(QStringLiteral(" \u00b7 "));
    if (snapshot.running.isEmpty())
        return details;
    if (snapshot.running.size() == 1)
        //: The file in work and how far the run has come
        return QCoreApplication::translate("RunProgress", "%1: %2")
            .arg(Paths::fileNamePart(snapshot.running.first().path), details);
    QStringList files;
    for (const RunningSource& source : snapshot.running) {
        const QString name = Paths::fileNamePart(source.path);
        files << (source.percent ? name + QLatin1Char(' ') + percentText(*source.percent) : name);
    }
    return files.join(QStringLiteral(", ")) + QStringLiteral(" \u00b7 ") + details;
}

} // namespace RunProgress
