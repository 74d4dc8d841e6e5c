#pragma once

#include "convert/SourceAudio.h"

#include <QList>
#include <QtGlobal>
#include <optional>

// What an AVI file declares about itself in its headers: how long its streams are and how many
// bytes it was written with. A file cut short or damaged in the middle still carries the headers
// it was written with, so these tell what the whole source would give. Every reading uses pread,
// so the descriptor's offset is left alone.
namespace AviHeader {

// Read in one pass of a few small reads at the start of the file and of each RIFF part: cheap
// enough for every source of a large run. Time and memory grow with the header's size alone
// (at most 1 MB is read), however its lists nest, and no file makes the reading fail.
struct Declaration {
    // The longest picture stream by its stream header ("strh" length × scale / rate), as players
    // and the converter go by; a video stream's frame count is the OpenDML "dmlh" one where the
    // file has it. A file without pictures goes by its sound tracks, but only those counted in
    // samples or frames: a compressed track counted in bytes is timed by a byte rate its writer
    // declared, which the converter does not go by, so such a file declares nothing and the
    // converter's own reading stands. The main header ("avih") is not trusted: its frame count
    // covers the first RIFF part only and its frame time may disagree with the streams. Nothing
    // when the file is no AVI or no stream says.
    std::optional<qint64> durationUs;
    // Where the last RIFF chunk (the first one, then each OpenDML "AVIX" part after it) declares
    // that the file ends, and how many bytes the file holds; both 0 when the file is no AVI.
    qint64 declaredBytes = 0;
    qint64 heldBytes = 0;
    // The sound tracks in the file's order, each with the byte rate and channels its format
    // declares ("nAvgBytesPerSec", "nChannels"): what the MP4's sound is kept within, known
    // without starting the converter.
    QList<SourceAudio> audio;
    // Whether any stream holds pictures: a file of sound alone gets an MP4 of sound alone.
    bool hasPictures = false;

    // A RIFF chunk that declares more bytes than the file holds: the file was cut short, whatever
    // the converter makes of what is left.
    bool isCutShort() const { return declaredBytes > heldBytes; }
};

Declaration read(int fd);

// The declared length less the empty chunks at the end of each video stream, which stand for
// frames dropped at recording and hold no picture: where the last picture ends. It is told only
// when the "idx1" index lists every frame of those streams (else nothing is proven and the
// declared length stands). Reads the index, so it is for a source whose MP4 came out short.
std::optional<qint64> picturesEndUs(int fd);

} // namespace AviHeader
