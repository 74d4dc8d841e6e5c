#include "convert/AviHeader.h"

#include "common/SystemCalls.h"

#include <QByteArray>
#include <unistd.h>

namespace AviHeader {
namespace {

// The header list is small; anything beyond this is no header we would trust.
constexpr quint32 kMaxHeaderList = 1024 * 1024;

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

struct Counts {
    quint32 microsecondsPerFrame = 0;
    quint32 frames = 0;
    quint32 openDmlFrames = 0;
};

// Walks the chunks of a list's body, descending into the "odml" list for its frame count.
void readChunks(const QByteArray& body, Counts& counts)
{
    qsizetype at = 0;
    while (at + 8 <= body.size()) {
        const QByteArray id = body.mid(at, 4);
        const quint32 size = littleEndian(body.constData() + at + 4);
        const qsizetype start = at + 8;
        if (size > quint32(body.size() - start))
            return;
        if (id == "avih" && size >= 20) {
            counts.microsecondsPerFrame = littleEndian(body.constData() + start);
            counts.frames = littleEndian(body.constData() + start + 16);
        } else if (id == "dmlh" && size >= 4) {
            counts.openDmlFrames = littleEndian(body.constData() + start);
        } else if (id == "LIST" && size >= 4 && body.mid(start, 4) == "odml") {
            readChunks(body.mid(start + 4, size - 4), counts);
        }
        at = start + size + (size & 1); // chunks are padded to an even length
    }
}

} // namespace

std::optional<qint64> DeclaredDurationUs(int fd)
{
    const QByteArray riff = readAt(fd, 0, 24);
    if (riff.size() < 24 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "AVI " || riff.mid(12, 4) != "LIST"
        || riff.mid(20, 4) != "hdrl")
        return std::nullopt;
    const quint32 listSize = littleEndian(riff.constData() + 16);
    if (listSize < 4 || listSize > kMaxHeaderList)
        return std::nullopt;
    Counts counts;
    readChunks(readAt(fd, 24, listSize - 4), counts);
    const quint32 frames = counts.openDmlFrames ? counts.openDmlFrames : counts.frames;
    if (frames == 0 || counts.microsecondsPerFrame == 0)
        return std::nullopt;
    return qint64(frames) * counts.microsecondsPerFrame;
}

} // namespace AviHeader
