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

bool IsCompleteMp4(int fd) { return StateOf(fd) == Mp4State::Complete; }

bool IsCompleteMp4(const QString& path) { return StateOf(path) == Mp4State::Complete; }

} // namespace Mp4Check
