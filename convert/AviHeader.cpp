#include "convert/AviHeader.h"

#include "common/SystemCalls.h"

#include <QByteArray>
#include <QList>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace AviHeader {
namespace {

// The header list is small; anything beyond this is no header we would trust.
constexpr quint32 kMaxHeaderList = 1024 * 1024;
// OpenDML parts are about 1 GB each: this many covers any real file, and bounds the reads a
// damaged one full of tiny "RIFF" chunks could ask for.
constexpr int kMaxRiffParts = 10000;
// 16 bytes per chunk: some hours of video with sound. A larger index is not read.
constexpr quint32 kMaxIndex = 256 * 1024 * 1024;

quint32 littleEndian(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

QByteArray readAt(int fd, qint64 offset, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    const ssize_t got = RetryOnInterrupt([&] { return ::pread(fd, bytes.data(), size_t(size), off_t(offset)); });
    bytes.resize(got > 0 ? got : 0);
    return bytes;
}

struct Stream {
    QByteArray type; // "vids", "auds", ...
    quint32 scale = 0;
    quint32 rate = 0;
    quint32 length = 0; // in units of scale / rate: frames for video

    bool isVideo() const { return type == "vids"; }
    // What the converter makes the MP4 of: pictures ("iavs" is DV's sound and pictures in one)
    // and sound; text and MIDI streams do not count towards the length.
    bool isConverted() const { return isVideo() || type == "auds" || type == "iavs"; }
};

struct Headers {
    QList<Stream> streams; // in the order of their "strl" lists, which numbers them
    quint32 openDmlFrames = 0;

    // A video stream's length is the OpenDML frame count where the file has one: that header is
    // written for the whole file, across its RIFF parts.
    quint32 length(const Stream& stream) const { return stream.isVideo() && openDmlFrames ? openDmlFrames : stream.length; }
};

std::optional<qint64> microseconds(const Stream& stream, quint32 units)
{
    if (!stream.isConverted() || stream.scale == 0 || stream.rate == 0 || units == 0)
        return std::nullopt;
    return qint64(std::llround(double(units) * stream.scale / stream.rate * 1e6));
}

// Walks the chunks of a list's body, descending into each stream's "strl" list and the "odml"
// list.
void readChunks(const QByteArray& body, Headers& headers)
{
    qsizetype at = 0;
    while (at + 8 <= body.size()) {
        const QByteArray id = body.mid(at, 4);
        const quint32 size = littleEndian(body.constData() + at + 4);
        const qsizetype start = at + 8;
        if (size > quint32(body.size() - start))
            return;
        const char* data = body.constData() + start;
        if (id == "strh" && size >= 36 && !headers.streams.isEmpty()) {
            Stream& stream = headers.streams.last();
            stream.type = body.mid(start, 4);
            stream.scale = littleEndian(data + 20);
            stream.rate = littleEndian(data + 24);
            stream.length = littleEndian(data + 32);
        } else if (id == "dmlh" && size >= 4) {
            headers.openDmlFrames = littleEndian(data);
        } else if (id == "LIST" && size >= 4) {
            const QByteArray listType = body.mid(start, 4);
            if (listType == "strl")
                headers.streams.append(Stream());
            if (listType == "strl" || listType == "odml")
                readChunks(body.mid(start + 4, size - 4), headers);
        }
        at = start + size + (size & 1); // chunks are padded to an even length
    }
}

// The headers of a file that starts as an AVI does: "RIFF", "AVI ", then the "hdrl" list.
std::optional<Headers> readHeaders(int fd)
{
    const QByteArray riff = readAt(fd, 0, 24);
    if (riff.size() < 24 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "AVI " || riff.mid(12, 4) != "LIST"
        || riff.mid(20, 4) != "hdrl")
        return std::nullopt;
    Headers headers;
    const quint32 listSize = littleEndian(riff.constData() + 16);
    if (listSize >= 4 && listSize <= kMaxHeaderList)
        readChunks(readAt(fd, 24, listSize - 4), headers);
    return headers;
}

// Where the RIFF chunks declare the file ends: the first chunk, then each OpenDML part that
// follows it. Whatever follows that is no "RIFF" is not counted (some writers leave padding).
qint64 declaredEnd(int fd, qint64 fileSize)
{
    qint64 at = 0;
    for (int part = 0; part < kMaxRiffParts; ++part) {
        const QByteArray head = readAt(fd, at, 8);
        if (part > 0 && !head.startsWith("RIFF"))
            return at;
        if (head.size() < 8)
            return at + 8; // a part whose own size was cut off
        const qint64 end = at + 8 + littleEndian(head.constData() + 4);
        if (end >= fileSize)
            return end;
        at = end + (end & 1);
    }
    return at;
}

// Each stream's number of frame chunks in "idx1" up to its last non-empty one, and in all. The
// index follows the "movi" list among the first RIFF chunk's lists.
struct IndexCounts {
    QList<quint32> frames;
    QList<quint32> upToLastPicture;
};

std::optional<IndexCounts> readIndex(int fd, qsizetype streams)
{
    const QByteArray riff = readAt(fd, 0, 8);
    if (riff.size() < 8)
        return std::nullopt;
    const qint64 riffEnd = 8 + qint64(littleEndian(riff.constData() + 4));
    qint64 at = 12;
    QByteArray index;
    while (at + 8 <= riffEnd) {
        const QByteArray head = readAt(fd, at, 8);
        if (head.size() < 8)
            return std::nullopt;
        const quint32 size = littleEndian(head.constData() + 4);
        if (head.startsWith("idx1")) {
            if (size > kMaxIndex)
                return std::nullopt;
            index = readAt(fd, at + 8, size);
            break;
        }
        at += 8 + qint64(size) + (size & 1);
    }
    if (index.isEmpty())
        return std::nullopt;
    IndexCounts counts{QList<quint32>(streams, 0), QList<quint32>(streams, 0)};
    for (qsizetype entry = 0; entry + 16 <= index.size(); entry += 16) {
        const char* id = index.constData() + entry;
        // "00dc", "01db": a stream's number, then what the chunk is; palette changes ("pc") are
        // no frames.
        const bool frame = (id[2] == 'd' && (id[3] == 'c' || id[3] == 'b'));
        if (!frame || id[0] < '0' || id[0] > '9' || id[1] < '0' || id[1] > '9')
            continue;
        const qsizetype number = (id[0] - '0') * 10 + (id[1] - '0');
        if (number >= streams)
            continue;
        ++counts.frames[number];
        if (littleEndian(id + 12) > 0)
            counts.upToLastPicture[number] = counts.frames[number];
    }
    return counts;
}

// The longest of the streams, each as long as lengthOf() says.
template <typename LengthOf>
std::optional<qint64> longest(const Headers& headers, LengthOf lengthOf)
{
    std::optional<qint64> longestUs;
    for (qsizetype number = 0; number < headers.streams.size(); ++number) {
        const Stream& stream = headers.streams[number];
        if (const auto us = microseconds(stream, lengthOf(number, stream)); us && (!longestUs || *us > *longestUs))
            longestUs = us;
    }
    return longestUs;
}

} // namespace

Declaration Read(int fd)
{
    Declaration declaration;
    const auto headers = readHeaders(fd);
    struct stat status {};
    if (!headers || ::fstat(fd, &status) != 0)
        return declaration;
    declaration.durationUs = longest(*headers, [&](qsizetype, const Stream& stream) { return headers->length(stream); });
    declaration.heldBytes = status.st_size;
    declaration.declaredBytes = declaredEnd(fd, status.st_size);
    return declaration;
}

std::optional<qint64> PicturesEndUs(int fd)
{
    const auto headers = readHeaders(fd);
    if (!headers)
        return std::nullopt;
    const auto index = readIndex(fd, headers->streams.size());
    return longest(*headers, [&](qsizetype number, const Stream& stream) {
        const quint32 declared = headers->length(stream);
        // Only an index that lists every frame the header declares proves what the rest holds.
        if (stream.isVideo() && index && index->frames[number] == declared)
            return index->upToLastPicture[number];
        return declared;
    });
}

} // namespace AviHeader
