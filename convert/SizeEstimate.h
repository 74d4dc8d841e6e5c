#pragma once

#include "convert/SourceAudio.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <optional>

// How large a source's MP4 will be, told before any converter starts. The encode's bitrate is
// known up front: the probe reports the source's whole bitrate (its size over its length), the
// quality scales that for the video, and each sound track gets at most its own bitrate and the
// converter's default. So the size follows from the file's size, the length its AVI headers
// declare and what they say of its sound tracks.
namespace SizeEstimate {

// What one source tells about itself for the estimate, read once.
struct SourceFacts {
    qint64 bytes = 0;
    std::optional<qint64> durationUs; // the declared length; nothing when the headers do not say
    QList<SourceAudio> audio;         // the sound tracks as the headers declare them
    bool hasPictures = true;          // false for a file of sound alone, whose MP4 holds no video
};

// Reads the source's size and headers; a file that cannot be read gives 0 bytes.
SourceFacts read(const QString& path);

// The expected size of the MP4 in bytes at quality (percent). A source whose length is unknown
// counts at its own size: the converter may still read it, and nothing better is known.
qint64 mp4Bytes(const SourceFacts& facts, int quality);

} // namespace SizeEstimate

// The facts of every source read so far, by path, checked against the file's size and
// modification time at each look: a list estimated again for another quality or output folder
// reads no header twice. Safe from any thread.
class SizeEstimates {
public:
    SizeEstimate::SourceFacts factsOf(const QString& path);
    // The facts as last read, without looking at the file again; read now when never read. For a
    // check that must be quick: a file changed since counts as it was.
    SizeEstimate::SourceFacts factsAsRead(const QString& path);

private:
    struct Entry {
        qint64 size = 0;
        qint64 modifiedNs = 0;
        SizeEstimate::SourceFacts facts;
    };
    QMutex m_lock;
    QHash<QString, Entry> m_entries;
};
