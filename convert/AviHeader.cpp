#include "convert/AviHeader.h"

#include "common/SystemCalls.h"

#include <QByteArray>
#include <QList>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace AviHeader {
namespace {

// The header list is small; anything beyond this is no header we would trust.
constexpr quint32 kMaxHeaderList = 1024 * 1024;
// OpenDML parts are about 1 GB each: this many covers any real file, and bounds the reads a
// damaged one full of tiny "RIFF" chunks could ask for.
constexpr int kMaxRiffParts = 10000;

quint32 littleEndian(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

QByteArray readAt(int fd, qint64 offset, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    const ssize_t got = retryOnInterrupt([&] { return ::pread(fd, bytes.data(), size_t(size), off_t(offset)); });
    bytes.resize(got > 0 ? got : 0);
    return bytes;
}

// The sound formats whose byte count is a sample count: uncompressed PCM, floating point, A-law
// and mu-law, and the extensible header with one of those as its sub-format.
bool isPlainSamples(quint16 formatTag)
{
    return formatTag == 0x0001 || formatTag == 0x0003 || formatTag == 0x0006 || formatTag == 0x0007;
}

// The compressed formats whose header states how many samples each block of nBlockAlign bytes
// plays ("wSamplesPerBlock"): MS and IMA ADPCM.
bool statesSamplesPerBlock(quint16 formatTag) { return formatTag == 0x0002 || formatTag == 0x0011; }

struct Stream {
    QByteArray type; // "vids", "auds", ...
    quint32 scale = 0;
    quint32 rate = 0;
    quint32 length = 0;     // in units of scale / rate: frames for video
    quint32 sampleSize = 0; // 0: each chunk is one frame; else the length counts units of this many bytes
    // A sound stream's format, from its "strf".
    quint16 formatTag = 0;
    quint32 samplesPerSecond = 0;
    quint16 blockAlign = 0;
    quint16 samplesPerBlock = 0; // where the format states it
    quint16 channels = 0;
    quint32 bytesPerSecond = 0;

    bool isVideo() const { return type == "vids"; }
    // DV's "iavs" holds pictures and sound in one stream, timed by its frames.
    bool hasPictures() const { return isVideo() || type == "iavs"; }
    bool isSound() const { return type == "auds"; }
    // A sound stream's length is a duration where its units are samples or frames, or blocks
    // whose playing time its format fixes and the stream header agrees with. A compressed track
    // counted in bytes otherwise (MP3 as the DivX tools of its time wrote it) is timed by a byte
    // rate its writer declared, which may be far from the real one: the converter goes by the
    // frames and plays it whole, while the header's length says several times as long.
    bool isTimedSound() const { return isSound() && (sampleSize == 0 || isPlainSamples(formatTag) || blocksAreTimed()); }

private:
    bool blocksAreTimed() const
    {
        if (!statesSamplesPerBlock(formatTag) || blockAlign == 0 || samplesPerBlock == 0 || samplesPerSecond == 0 || scale == 0
            || rate == 0)
            return false;
        // How long one unit of sampleSize bytes plays, by the stream header and by the format.
        const double byHeader = double(scale) / rate;
        const double byFormat = double(sampleSize) / blockAlign * samplesPerBlock / samplesPerSecond;
        return std::abs(byHeader - byFormat) <= byFormat / 100;
    }
};

struct Headers {
    QList<Stream> streams; // in the order of their "strh" chunks, which numbers them
    quint32 openDmlFrames = 0;
    bool hasPictures = false;

    // A video stream's length is the OpenDML frame count where the file has one: that header is
    // written for the whole file, across its RIFF parts.
    quint32 length(const Stream& stream) const { return stream.isVideo() && openDmlFrames ? openDmlFrames : stream.length; }
    bool tellsLength(const Stream& stream) const { return hasPictures ? stream.hasPictures() : stream.isTimedSound(); }
};

// Longer than any recording: a length beyond it is a damaged header, not a duration.
constexpr double kMaxDurationUs = 100.0 * 365 * 24 * 3600 * 1e6;

std::optional<qint64> microseconds(const Stream& stream, quint32 units)
{
    if (stream.scale == 0 || stream.rate == 0 || units == 0)
        return std::nullopt;
    const double us = double(units) * stream.scale / stream.rate * 1e6;
    if (us > kMaxDurationUs)
        return std::nullopt;
    return qint64(std::llround(us));
}

quint16 littleEndian16(const char* bytes) { return quint16(quint8(bytes[0]) | quint8(bytes[1]) << 8); }

// Reads a sound stream's "strf" (WAVEFORMATEX and what its format adds) into the stream.
void readSoundFormat(const char* waveFormat, quint32 size, Stream& stream)
{
    if (size < 14)
        return;
    stream.formatTag = littleEndian16(waveFormat);
    stream.channels = littleEndian16(waveFormat + 2);
    stream.samplesPerSecond = littleEndian(waveFormat + 4);
    stream.bytesPerSecond = littleEndian(waveFormat + 8);
    stream.blockAlign = littleEndian16(waveFormat + 12);
    // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of its sub-format GUID.
    constexpr quint32 kSubFormat = 24;
    if (stream.formatTag == 0xFFFE && size >= kSubFormat + 2)
        stream.formatTag = littleEndian16(waveFormat + kSubFormat);
    constexpr quint32 kSamplesPerBlock = 18;
    if (statesSamplesPerBlock(stream.formatTag) && size >= kSamplesPerBlock + 2)
        stream.samplesPerBlock = littleEndian16(waveFormat + kSamplesPerBlock);
}

// Walks the header list's chunks in one pass, descending into each stream's "strl" list and the
// "odml" list. A list is entered in place, with where it ends kept on a stack rather than by
// recursion or a copy of its body: lists nested thousands deep cost as little time, memory and
// call stack as the same bytes laid flat. Like the converter, each "strh" inside a stream list
// numbers a stream, however the lists around it are nested.
Headers readChunks(const QByteArray& body)
{
    struct List {
        qsizetype end;    // where its body ends
        qsizetype resume; // where the list around it goes on, past the padding
        bool ofStream;    // inside a "strl" list
    };
    Headers headers;
    std::vector<List> lists{{body.size(), body.size(), false}};
    qsizetype at = 0;
    while (!lists.empty()) {
        const List list = lists.back();
        const quint32 size = at + 8 <= list.end ? littleEndian(body.constData() + at + 4) : 0;
        const qsizetype start = at + 8;
        // A list ends at its last whole chunk; one that declares more than the list holds ends it.
        if (start > list.end || size > quint32(list.end - start)) {
            at = list.resume;
            lists.pop_back();
            continue;
        }
        const char* id = body.constData() + at;
        const char* data = body.constData() + start;
        const qsizetype next = start + size + (size & 1); // chunks are padded to an even length
        if (std::memcmp(id, "strh", 4) == 0 && size >= 36 && list.ofStream) {
            Stream stream;
            stream.type = QByteArray(data, 4);
            stream.scale = littleEndian(data + 20);
            stream.rate = littleEndian(data + 24);
            stream.length = littleEndian(data + 32);
            stream.sampleSize = size >= 48 ? littleEndian(data + 44) : 0;
            headers.hasPictures = headers.hasPictures || stream.hasPictures();
            headers.streams.append(stream);
        } else if (std::memcmp(id, "strf", 4) == 0 && list.ofStream && !headers.streams.isEmpty()
                   && headers.streams.last().isSound()) {
            readSoundFormat(data, size, headers.streams.last());
        } else if (std::memcmp(id, "dmlh", 4) == 0 && size >= 4) {
            headers.openDmlFrames = littleEndian(data);
        } else if (std::memcmp(id, "LIST", 4) == 0 && size >= 4) {
            const bool streamList = std::memcmp(data, "strl", 4) == 0;
            if (streamList || std::memcmp(data, "odml", 4) == 0) {
                lists.push_back({start + size, next, list.ofStream || streamList});
                at = start + 4;
                continue;
            }
        }
        at = next;
    }
    return headers;
}

// The headers of a file that starts as an AVI does: "RIFF", "AVI ", then the "hdrl" list.
std::optional<Headers> readHeaders(int fd)
{
    const QByteArray riff = readAt(fd, 0, 24);
    if (riff.size() < 24 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "AVI " || riff.mid(12, 4) != "LIST"
        || riff.mid(20, 4) != "hdrl")
        return std::nullopt;
    const quint32 listSize = littleEndian(riff.constData() + 16);
    if (listSize < 4 || listSize > kMaxHeaderList)
        return Headers();
    return readChunks(readAt(fd, 24, listSize - 4));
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
    quint32 indexSize = 0;
    while (at + 8 <= riffEnd) {
        const QByteArray head = readAt(fd, at, 8);
        if (head.size() < 8)
            return std::nullopt;
        const quint32 size = littleEndian(head.constData() + 4);
        if (head.startsWith("idx1")) {
            indexSize = size;
            break;
        }
        at += 8 + qint64(size) + (size & 1);
    }
    if (indexSize < 16)
        return std::nullopt;
    IndexCounts counts{QList<quint32>(streams, 0), QList<quint32>(streams, 0)};
    // Read in pieces of whole entries: memory stays the same whatever size the index declares.
    constexpr qint64 kPiece = 4096 * 16;
    for (qint64 done = 0; done + 16 <= indexSize;) {
        const QByteArray piece = readAt(fd, at + 8 + done, qMin<qint64>(kPiece, indexSize - done));
        for (qsizetype entry = 0; entry + 16 <= piece.size(); entry += 16) {
            const char* id = piece.constData() + entry;
            // "00dc", "01db": a stream's number, then what the chunk is; palette changes ("pc")
            // are no frames.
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
        if (piece.size() < 16)
            break; // the file ends before the index does
        done += piece.size() - piece.size() % 16;
    }
    return counts;
}

// The longest of the streams that tell the file's length, each as long as lengthOf() says.
template <typename LengthOf>
std::optional<qint64> longest(const Headers& headers, LengthOf lengthOf)
{
    std::optional<qint64> longestUs;
    for (qsizetype number = 0; number < headers.streams.size(); ++number) {
        const Stream& stream = headers.streams[number];
        if (!headers.tellsLength(stream))
            continue;
        if (const auto us = microseconds(stream, lengthOf(number, stream)); us && (!longestUs || *us > *longestUs))
            longestUs = us;
    }
    return longestUs;
}

} // namespace

Declaration read(int fd)
{
    Declaration declaration;
    const auto headers = readHeaders(fd);
    struct stat status {};
    if (!headers || ::fstat(fd, &status) != 0)
        return declaration;
    declaration.durationUs = longest(*headers, [&](qsizetype, const Stream& stream) { return headers->length(stream); });
    declaration.heldBytes = status.st_size;
    declaration.declaredBytes = declaredEnd(fd, status.st_size);
    declaration.hasPictures = headers->hasPictures;
    for (const Stream& stream : headers->streams) {
        if (stream.isSound())
            declaration.audio.append(
                {qint32(qMin<quint64>(quint64(stream.bytesPerSecond) * 8 / 1000, 1'000'000)), stream.channels});
    }
    return declaration;
}

std::optional<qint64> picturesEndUs(int fd)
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
