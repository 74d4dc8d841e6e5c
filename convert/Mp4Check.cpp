/*
 * Checks a converter's MP4 output by reading box headers through Mp4Boxes and track sample tables
 * through Mp4Tables, never decoding media. stateOf walks the top-level boxes from offset 0, each
 * starting where the previous one ended. durationUs reads only the movie header inside moov.
 * mediaIsThere goes further: it collects the mdat bodies, has each trak's sample tables checked
 * against them, then reads the first bytes of a few samples per track.
 */
#include "convert/Mp4Check.h"

#include "common/Paths.h"
#include "common/SystemCalls.h"
#include "common/UniqueFd.h"
#include "convert/Mp4CheckBoxes.h"
#include "convert/Mp4CheckTables.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using Mp4Boxes::bigEndian;
using Mp4Boxes::Box;
using Mp4Boxes::boxAt;
using Mp4Boxes::findBox;
using Mp4Boxes::readExactly;

namespace Mp4Check {
namespace {

// Longer than any recording: a time beyond it is a damaged header, not a duration.
constexpr uint64_t kMaxSeconds = uint64_t(100) * 365 * 24 * 3600;

} // namespace

Mp4State stateOf(int fd)
{
    // A failed fstat, a directory, device or FIFO, and a zero-length file all come out as Empty.
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return Mp4State::Empty;

    const uint64_t fileSize = uint64_t(info.st_size);
    bool haveMoov = false;
    bool haveMdat = false;
    // boxAt refuses a box reaching past fileSize, so the loop reaches fileSize only when the boxes
    // tile the file exactly. Take a 1000-byte file with ftyp 32, mdat 900 (ending at 932) and moov
    // 68: it is Complete. Cut it to 950 and the header at 932 claims 68 bytes with only 18 left,
    // so it is Incomplete.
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

Mp4State stateOf(const QString& path)
{
    // A failed open gives -1, which the descriptor overload turns into Empty; O_NONBLOCK keeps
    // open from waiting for a writer when the path is a FIFO.
    const UniqueFd file(::open(Paths::nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return stateOf(file.get());
}

std::optional<qint64> durationUs(int fd)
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
    // The version byte is read alone first, since it decides how many bytes the fields need; any
    // version other than 1 is read with the 32-bit layout.
    if (mvhd->end - mvhd->body < 20 || !readExactly(fd, body, 1, mvhd->body))
        return std::nullopt;
    const bool wide = body[0] == 1;
    const uint64_t need = wide ? 32 : 20;
    if (mvhd->end - mvhd->body < need || !readExactly(fd, body, size_t(need), mvhd->body))
        return std::nullopt;
    const uint64_t timescale = bigEndian(body + (wide ? 20 : 12), 4);
    const uint64_t duration = wide ? bigEndian(body + 24, 8) : bigEndian(body + 16, 4);
    // Dividing first keeps this test from overflowing; a time scale of 0 would divide by zero.
    if (timescale == 0 || duration / timescale > kMaxSeconds)
        return std::nullopt;
    // Whole seconds and the remainder are scaled apart so neither product overflows: duration
    // 90,061 at time scale 600 gives 150 s plus 61·1,000,000/600 = 101,666 µs, so 150,101,666.
    return qint64(duration / timescale * 1'000'000 + duration % timescale * 1'000'000 / timescale);
}

bool mediaIsThere(int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const uint64_t fileSize = uint64_t(info.st_size);
    // MediaData::of lists every mdat body and fails, like stateOf, when the top-level boxes do not
    // tile the file.
    const auto moov = findBox(fd, 0, fileSize, "moov");
    if (!moov)
        return false;
    const auto media = Mp4Tables::MediaData::of(fd, fileSize);
    if (!media)
        return false;
    bool sampled = false;
    // Only the boxes directly inside moov are walked; one that does not fit inside moov ends the
    // check with false.
    for (uint64_t offset = moov->body; offset < moov->end;) {
        const std::optional<Box> box = boxAt(fd, offset, moov->end);
        if (!box)
            return false;
        offset = box->end;
        if (!box->is("trak"))
            continue;
        const Mp4Tables::SampleTables tables(fd, *box);
        // agree does the full table check before any sample bytes are read; one track that fails
        // it fails the file.
        if (!tables.agree(*media))
            return false;
        constexpr uint64_t kSamplesPerTrack = 8;
        for (const auto& [start, size] : tables.spread(kSamplesPerTrack)) {
            // No encoder starts a frame with 16 zero bytes: zeros there are a file overwritten or
            // never written, whatever its index still says.
            unsigned char bytes[16] = {};
            const size_t head = size_t(qMin<uint64_t>(16, size));
            // A zero size or a range past the file fails outright; only the first min(16, size)
            // bytes are read, so a 4-byte sample of zeros fails too.
            if (size == 0 || start >= fileSize || size > fileSize - start || !readExactly(fd, bytes, head, start)
                || std::all_of(bytes, bytes + head, [](unsigned char b) { return b == 0; }))
                return false;
            sampled = true;
        }
    }
    // Stays false when no track had a sample to read, as for a moov without trak boxes or tracks
    // with zero samples.
    return sampled;
}

bool isCompleteMp4(int fd) { return stateOf(fd) == Mp4State::Complete; }

bool isCompleteMp4(const QString& path) { return stateOf(path) == Mp4State::Complete; }

} // namespace Mp4Check
