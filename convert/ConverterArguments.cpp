#include "convert/ConverterArguments.h"

#include "convert/RecordingDate.h"

#include <algorithm>

namespace ConverterArguments {

QString pathArgument(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    return QStringLiteral("./") + path;
}

QStringList probe(const QString& converter, const QString& source)
{
    return {converter, QStringLiteral("-i"), pathArgument(source)};
}

QString playableVideoFilter()
{
    // The conversion comes before the crop: crop rounds its size down to the chroma grid of its
    // input, which after 4:2:0 is exactly "drop an odd last column and row" (on a 4:1:0 source it
    // would drop up to three). Both are no-ops on a frame already in that form, and the
    // deinterlacer hands progressive frames on as they are, so such sources give the same
    // packets as an encode without any filter. yadif rather than bwdif: it accepts frames down to
    // 4x4 pixels, bwdif none below 6x8.
    return QStringLiteral("format=yuv420p,crop=floor(iw/2)*2:floor(ih/2)*2:0:0,yadif=deint=interlaced");
}

QStringList encode(const QString& converter, const QString& source, qint32 kilobitsPerSecond, const QString& output,
                   const QString& progressFile, const QDateTime& creationTime, const QList<SourceAudio>& sourceAudio)
{
    // Every report line carries its level and no progress line is written, so a failure's reason
    // can be told from the rest of what the converter says.
    QStringList arguments{converter, QStringLiteral("-nostats"), QStringLiteral("-loglevel"), QStringLiteral("level+warning")};
    if (!progressFile.isEmpty())
        arguments << QStringLiteral("-progress") << pathArgument(progressFile);
    // "0:V:0?" is the first video stream that is not a cover picture, and nothing (no error) for
    // an audio-only source; "0:a?" every audio track, none for a silent source. "-profile:v
    // high" only states the ceiling: x264 makes the same stream from 4:2:0 8-bit pictures with
    // or without it, but it would refuse rather than write a profile above it. "+faststart"
    // rewrites the finished file with the index in front, so it plays while it loads.
    arguments << QStringLiteral("-i") << pathArgument(source) << QStringLiteral("-y") << QStringLiteral("-map")
              << QStringLiteral("0:V:0?") << QStringLiteral("-map") << QStringLiteral("0:a?") << QStringLiteral("-vf")
              << playableVideoFilter() << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-profile:v")
              << QStringLiteral("high") << QStringLiteral("-b:v") << QString::number(kilobitsPerSecond) + QLatin1Char('k')
              << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    // The video's target already counts the source's whole bitrate, sound included: sound encoded
    // above what the source had would only make the MP4 larger. "-map 0:a?" keeps the tracks in
    // the source's order, so output track i is the source's track i.
    for (qsizetype track = 0; track < sourceAudio.size(); ++track) {
        if (const qint32 kilobits = audioKbps(sourceAudio[track]); kilobits > 0)
            arguments << QStringLiteral("-b:a:%1").arg(track) << QString::number(kilobits) + QLatin1Char('k');
    }
    // The converter drops the source's creation_time on its own; the value it is given here is
    // already UTC, so its own reading of a zone-less date as local time never applies. No date
    // is better than a wrong one, so a date the MP4 cannot hold is left out.
    if (const QString creationText = RecordingDate::creationTimeText(creationTime); !creationText.isEmpty())
        arguments << QStringLiteral("-metadata") << QStringLiteral("creation_time=") + creationText;
    arguments << QStringLiteral("-f") << QStringLiteral("mp4") << pathArgument(output);
    return arguments;
}

qint32 audioKbps(const SourceAudio& track)
{
    // The AAC encoder's own choice when given no bitrate: 69 kb/s for each single channel, 128
    // for each pair and 16 for the low-frequency one, in its channel arrangement for that count.
    static constexpr qint32 kDefaultByChannels[] = {69, 128, 197, 266, 325, 341, 410, 469};
    if (track.kilobits <= 0)
        return 0;
    const qint32 converterDefault = track.channels >= 1 && track.channels <= 8 ? kDefaultByChannels[track.channels - 1] : 128;
    return std::min(track.kilobits, converterDefault);
}

} // namespace ConverterArguments
