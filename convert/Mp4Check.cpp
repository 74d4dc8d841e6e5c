#include "convert/Mp4Check.h"

#include "common/MainPaths.h"
#include "common/SystemCalls.h"
#include "common/UniqueFd.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

Mp4State StateOf(int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return Mp4State::Empty;

    const uint64_t fileSize = uint64_t(info.st_size);
    bool haveMoov = false;
    bool haveMdat = false;
    uint64_t offset = 0;
    while (offset < fileSize) {
        // A header is a 32-bit size and a four-letter type; size 1 means a 64-bit size follows.
        if (fileSize - offset < 8)
            return Mp4State::Incomplete;
        unsigned char header[16];
        if (!readExactly(fd, header, 8, offset))
            return Mp4State::Incomplete;
        uint64_t boxSize = bigEndian(header, 4);
        uint64_t headerSize = 8;
        if (boxSize == 1) {
            if (fileSize - offset < 16 || !readExactly(fd, header + 8, 8, offset + 8))
                return Mp4State::Incomplete;
            boxSize = bigEndian(header + 8, 8);
            headerSize = 16;
        } else if (boxSize == 0) {
            // "Up to the end of the file": by definition the last box.
            boxSize = fileSize - offset;
        }
        if (boxSize < headerSize || boxSize > fileSize - offset)
            return Mp4State::Incomplete;
        if (std::memcmp(header + 4, "moov", 4) == 0)
            haveMoov = true;
        else if (std::memcmp(header + 4, "mdat", 4) == 0)
            haveMdat = true;
        offset += boxSize;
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
    // The top-level boxes up to "moov", then the boxes inside it up to "mvhd".
    const auto find = [fd](uint64_t from, uint64_t end, const char* type) -> std::optional<std::pair<uint64_t, uint64_t>> {
        uint64_t offset = from;
        while (offset + 8 <= end) {
            unsigned char header[16];
            if (!readExactly(fd, header, 8, offset))
                return std::nullopt;
            uint64_t boxSize = bigEndian(header, 4);
            uint64_t headerSize = 8;
            if (boxSize == 1) {
                if (!readExactly(fd, header + 8, 8, offset + 8))
                    return std::nullopt;
                boxSize = bigEndian(header + 8, 8);
                headerSize = 16;
            } else if (boxSize == 0) {
                boxSize = end - offset;
            }
            if (boxSize < headerSize || boxSize > end - offset)
                return std::nullopt;
            if (std::memcmp(header + 4, type, 4) == 0)
                return std::make_pair(offset + headerSize, offset + boxSize);
            offset += boxSize;
        }
        return std::nullopt;
    };
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const auto moov = find(0, uint64_t(info.st_size), "moov");
    const auto mvhd = moov ? find(moov->first, moov->second, "mvhd") : std::nullopt;
    if (!mvhd)
        return std::nullopt;
    // Version 0 keeps times in 32 bits, version 1 in 64; the time scale is 32 bits in both.
    unsigned char body[32];
    if (mvhd->second - mvhd->first < 20 || !readExactly(fd, body, 1, mvhd->first))
        return std::nullopt;
    const bool wide = body[0] == 1;
    const uint64_t need = wide ? 32 : 20;
    if (mvhd->second - mvhd->first < need || !readExactly(fd, body, size_t(need), mvhd->first))
        return std::nullopt;
    const uint64_t timescale = bigEndian(body + (wide ? 20 : 12), 4);
    const uint64_t duration = wide ? bigEndian(body + 24, 8) : bigEndian(body + 16, 4);
    if (timescale == 0)
        return std::nullopt;
    return qint64(duration * 1'000'000 / timescale);
}

bool IsCompleteMp4(int fd) { return StateOf(fd) == Mp4State::Complete; }

bool IsCompleteMp4(const QString& path) { return StateOf(path) == Mp4State::Complete; }

} // namespace Mp4Check
