#include "convert/Mp4Check.h"

#include "common/MainPaths.h"
#include "common/SystemCalls.h"
#include "common/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Mp4Check {
namespace {

bool readExactly(int fd, unsigned char* buffer, size_t size, uint64_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = RetryOnInterrupt([&] { return ::pread(fd, buffer + done, size - done, off_t(offset + done)); });
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

uint64_t bigEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// One box: its four-letter type, where its body begins and where it ends.
struct Box {
    unsigned char type[4];
    uint64_t body;
    uint64_t end;

    bool is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
};

// The box whose header starts at offset, among boxes that end by end; nothing when the header
// cannot be read or does not fit.
std::optional<Box> boxAt(int fd, uint64_t offset, uint64_t end)
{
    // A header is a 32-bit size and a four-letter type; size 1 means a 64-bit size follows.
    if (end - offset < 8)
        return std::nullopt;
    unsigned char header[16];
    if (!readExactly(fd, header, 8, offset))
        return std::nullopt;
    uint64_t boxSize = bigEndian(header, 4);
    uint64_t headerSize = 8;
    if (boxSize == 1) {
        if (end - offset < 16 || !readExactly(fd, header + 8, 8, offset + 8))
            return std::nullopt;
        boxSize = bigEndian(header + 8, 8);
        headerSize = 16;
    } else if (boxSize == 0) {
        // "Up to the end": by definition the last box.
        boxSize = end - offset;
    }
    if (boxSize < headerSize || boxSize > end - offset)
        return std::nullopt;
    Box box{{}, offset + headerSize, offset + boxSize};
    std::memcpy(box.type, header + 4, 4);
    return box;
}

// The first box of the type among the boxes from `from` to `end`.
std::optional<Box> findBox(int fd, uint64_t from, uint64_t end, const char* type)
{
    for (uint64_t offset = from; offset < end;) {
        const std::optional<Box> box = boxAt(fd, offset, end);
        if (!box)
            return std::nullopt;
        if (box->is(type))
            return box;
        offset = box->end;
    }
    return std::nullopt;
}

} // namespace

Mp4State StateOf(int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return Mp4State::Empty;

    const uint64_t fileSize = uint64_t(info.st_size);
    bool haveMoov = false;
    bool haveMdat = false;
    for (uint64_t offset = 0; offset < fileSize;) {
        const std::optional<Box> box = boxAt(fd, offset, fileSize);
        if (!box)
            return Mp4State::Incomplete;
        haveMoov = haveMoov || box->is("moov");
        haveMdat = haveMdat || box->is("mdat");
        offset = box->end;
    }
    return haveMoov && haveMdat ? Mp4State::Complete : Mp4State::Incomplete;
}

Mp4State StateOf(const QString& path)
{
    const UniqueFd file(::open(Main::NativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return StateOf(file.get());
}

std::optional<qint64> DurationUs(int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const auto moov = findBox(fd, 0, uint64_t(info.st_size), "moov");
    const auto mvhd = moov ? findBox(fd, moov->body, moov->end, "mvhd") : std::nullopt;
    if (!mvhd)
        return std::nullopt;
    // Version 0 keeps times in 32 bits, version 1 in 64; the time scale is 32 bits in both.
    unsigned char body[32];
    if (mvhd->end - mvhd->body < 20 || !readExactly(fd, body, 1, mvhd->body))
        return std::nullopt;
    const bool wide = body[0] == 1;
    const uint64_t need = wide ? 32 : 20;
    if (mvhd->end - mvhd->body < need || !readExactly(fd, body, size_t(need), mvhd->body))
        return std::nullopt;
    const uint64_t timescale = bigEndian(body + (wide ? 20 : 12), 4);
    const uint64_t duration = wide ? bigEndian(body + 24, 8) : bigEndian(body + 16, 4);
    if (timescale == 0)
        return std::nullopt;
    return qint64(duration * 1'000'000 / timescale);
}

namespace {

// Where each track's chunks of media begin, from its chunk offset table ("stco", or "co64" in a
// file past 4 GB).
std::vector<uint64_t> chunkOffsets(int fd, const Box& trak)
{
    std::optional<Box> box = findBox(fd, trak.body, trak.end, "mdia");
    for (const char* inner : {"minf", "stbl"})
        box = box ? findBox(fd, box->body, box->end, inner) : std::nullopt;
    if (!box)
        return {};
    const std::optional<Box> stco = findBox(fd, box->body, box->end, "stco");
    const std::optional<Box> table = stco ? stco : findBox(fd, box->body, box->end, "co64");
    unsigned char head[8];
    if (!table || table->end - table->body < 8 || !readExactly(fd, head, 8, table->body))
        return {};
    const int width = table->is("co64") ? 8 : 4;
    const uint64_t count = bigEndian(head + 4, 4);
    if (count > (table->end - table->body - 8) / uint64_t(width))
        return {};
    // A few chunks spread over the track, its last among them, tell whether the media is there.
    constexpr uint64_t kSamples = 8;
    std::vector<uint64_t> offsets;
    for (uint64_t i = 0; i < qMin(count, kSamples); ++i) {
        const uint64_t index = count <= kSamples ? i : (count - 1) * i / (kSamples - 1);
        unsigned char entry[8];
        if (!readExactly(fd, entry, size_t(width), table->body + 8 + index * uint64_t(width)))
            return {};
        offsets.push_back(bigEndian(entry, width));
    }
    return offsets;
}

} // namespace

bool MediaIsThere(int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const uint64_t fileSize = uint64_t(info.st_size);
    const auto moov = findBox(fd, 0, fileSize, "moov");
    if (!moov)
        return false;
    bool sampled = false;
    for (uint64_t offset = moov->body; offset < moov->end;) {
        const std::optional<Box> box = boxAt(fd, offset, moov->end);
        if (!box)
            return false;
        offset = box->end;
        if (!box->is("trak"))
            continue;
        for (const uint64_t chunk : chunkOffsets(fd, *box)) {
            // No encoder starts a frame with 16 zero bytes: zeros there are a file overwritten or
            // never written, whatever its index still says.
            unsigned char bytes[16] = {};
            if (chunk >= fileSize || !readExactly(fd, bytes, size_t(qMin<uint64_t>(16, fileSize - chunk)), chunk)
                || std::all_of(std::begin(bytes), std::end(bytes), [](unsigned char b) { return b == 0; }))
                return false;
            sampled = true;
        }
    }
    return sampled;
}

bool IsCompleteMp4(int fd) { return StateOf(fd) == Mp4State::Complete; }

bool IsCompleteMp4(const QString& path) { return StateOf(path) == Mp4State::Complete; }

} // namespace Mp4Check
