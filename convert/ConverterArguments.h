#pragma once

#include "convert/SourceAudio.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The two command lines the program gives the converter, as argument vectors: nothing in a path
// can become an option or another command.
namespace ConverterArguments {

// A path as the converter must see it: a relative path gets "./" in front, so a name that
// begins with "-" is not read as an option and one with ":" not as a protocol.
QString pathArgument(const QString& path);

// converter -i SOURCE: the converter describes the source on its error stream and ends.
QStringList probe(const QString& converter, const QString& source);

// The video filters of the encode: 8-bit 4:2:0 pictures of even width and height (an odd last
// column or row is dropped, the sample aspect ratio kept), and frames that the source flags as
// interlaced deinterlaced. A progressive 4:2:0 frame of even size passes through untouched.
QString playableVideoFilter();

// converter -i SOURCE -y ... -b:v Nk ... -f mp4 OUTPUT: an MP4 that players, phones and hardware
// decoders accept (H.264 up to High profile from playableVideoFilter's pictures, AAC audio of
// every audio track in the source's order, the index before the media data) at N kilobits per
// second of video. The output is replaced without asking, and its format does not depend on its
// name, so it can be a temporary file handed over as /dev/fd/N. With a progress file the
// converter also writes its machine-readable progress there; the MP4 is the same either way.
// With a valid creationTime the MP4 can hold (RecordingDate::creationTimeText) the MP4 carries it
// (any zone; it is written as UTC) as the creation time players and galleries read; without one
// the converter leaves none.
// sourceAudio holds the source's audio tracks in its order; each track's sound gets audioKbps.
QStringList encode(const QString& converter, const QString& source, qint32 kilobitsPerSecond, const QString& output,
                   const QString& progressFile = {}, const QDateTime& creationTime = {},
                   const QList<SourceAudio>& sourceAudio = {});

// The bitrate an audio track's AAC gets: no more than the source's own, nor more than the
// converter gives by default for that many channels (128 kb/s for stereo, and for a track whose
// channels are unknown). 0 when the source's bitrate is unknown: the converter's default applies.
qint32 audioKbps(const SourceAudio& track);

} // namespace ConverterArguments
