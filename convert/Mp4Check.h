#pragma once

#include <QString>
#include <optional>

// Whether a file the converter wrote is a whole MP4. A converter that runs out of disk space, is
// killed, or fails while writing the index still leaves a file behind (and may even exit 0); only
// a file whose top-level boxes fit together exactly and hold both the index ("moov") and the media
// data ("mdat") can be played. Only the box headers are read, never the media, so the check costs
// a few small reads whatever the file's size.
namespace Mp4Check {

enum class Mp4State {
    Complete,   // the top-level boxes span the file exactly and include "moov" and "mdat"
    Empty,      // no bytes at all (or no regular file)
    Incomplete, // anything else: cut short, trailing bytes, a box too small, no index or no data
};

// Reads the box headers with pread, so the descriptor's offset is left alone. A read error counts
// as Incomplete: what cannot be read cannot be trusted as a result.
Mp4State stateOf(int fd);
// Opens the path without following a link and without blocking on a FIFO; a missing file or one
// that is not regular is Empty.
Mp4State stateOf(const QString& path);

// The movie's duration from its header ("moov"/"mvhd"), in microseconds; nothing when there is
// no such header, it gives no time scale, or a time longer than any recording.
std::optional<qint64> durationUs(int fd);

// Whether the media the index points at is there: every track's sample tables agree with each
// other (the same sample count in each, every chunk in a run) and place every chunk inside the
// media data, and a few chunks of each track, spread over it and its last among them, do not
// begin with zeros. A file whose boxes fit together can still have lost its data (overwritten
// with zeros, a copy that stopped writing into a file already at its full size) or its index
// while the movie's time was kept; this reads the tables once and a few small pieces of media,
// never a decode. False when there is no index or no track.
bool mediaIsThere(int fd);

bool isCompleteMp4(int fd);
bool isCompleteMp4(const QString& path);

} // namespace Mp4Check
