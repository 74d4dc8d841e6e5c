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

// Where a few samples of a track lie, spread over it with its last among them: from the sample
// sizes ("stsz"), the samples per chunk ("stsc") and where each chunk begins ("stco", or "co64"
// past 4 GB). Only the entries that lead to those samples are read, so a long track costs no
// more than a short one.
class SampleTables {
public:
    explicit SampleTables(int fd, const Box& trak) : m_fd(fd)
    {
        std::optional<Box> box = findBox(fd, trak.body, trak.end, "mdia");
        for (const char* inner : {"minf", "stbl"})
            box = box ? findBox(fd, box->body, box->end, inner) : std::nullopt;
        if (!box)
            return;
        m_stsz = findBox(fd, box->body, box->end, "stsz");
        m_chunks = findBox(fd, box->body, box->end, "stco");
        if (!m_chunks) {
            m_chunks = findBox(fd, box->body, box->end, "co64");
            m_chunkWidth = 8;
        }
        const std::optional<Box> stsc = findBox(fd, box->body, box->end, "stsc");
        unsigned char head[12];
        if (!m_stsz || !m_chunks || !stsc || !readExactly(fd, head, 12, m_stsz->body))
            return;
        m_uniformSize = bigEndian(head + 4, 4);
        m_samples = bigEndian(head + 8, 4);
        if (!readExactly(fd, head, 8, m_chunks->body))
            return;
        m_chunkCount = bigEndian(head + 4, 4);
        // The runs of chunks with the same number of samples: a handful in any file we write.
        constexpr uint64_t kMaxRuns = 65536;
        if (!readExactly(fd, head, 8, stsc->body) || bigEndian(head + 4, 4) > kMaxRuns)
            return;
        std::vector<unsigned char> runs(size_t(bigEndian(head + 4, 4)) * 12);
        if (!runs.empty() && !readExactly(fd, runs.data(), runs.size(), stsc->body + 8))
            return;
        for (size_t at = 0; at < runs.size(); at += 12)
            m_runs.push_back({bigEndian(&runs[at], 4), bigEndian(&runs[at + 4], 4)});
        m_valid = m_samples > 0 && !m_runs.empty();
    }

    // Where each of up to `count` samples spread over the track begins, and its size.
    std::vector<std::pair<uint64_t, uint64_t>> spread(uint64_t count) const
    {
        std::vector<std::pair<uint64_t, uint64_t>> found;
        for (uint64_t i = 0; m_valid && i < qMin(count, m_samples); ++i) {
            const uint64_t sample = m_samples <= count ? i : (m_samples - 1) * i / (count - 1);
            const auto placed = place(sample);
            if (!placed)
                return {};
            found.push_back(*placed);
        }
        return found;
    }

private:
    struct Run {
        uint64_t firstChunk; // counted from 1
        uint64_t samplesPerChunk;
    };

    std::optional<uint64_t> entry(const Box& table, uint64_t headerSize, uint64_t index, int width) const
    {
        unsigned char bytes[8];
        const uint64_t at = table.body + headerSize + index * uint64_t(width);
        if (at + uint64_t(width) > table.end || !readExactly(m_fd, bytes, size_t(width), at))
            return std::nullopt;
        return bigEndian(bytes, width);
    }

    // The sizes of the samples from first to before end, in one read: a chunk's samples are
    // listed together.
    std::vector<uint64_t> sizesOf(uint64_t first, uint64_t end) const
    {
        constexpr uint64_t kMaxSamplesInChunk = 1 << 20;
        if (end <= first || end - first > kMaxSamplesInChunk)
            return {};
        if (m_uniformSize)
            return std::vector<uint64_t>(size_t(end - first), m_uniformSize);
        const uint64_t at = m_stsz->body + 12 + first * 4;
        std::vector<unsigned char> bytes(size_t(end - first) * 4);
        if (at + bytes.size() > m_stsz->end || !readExactly(m_fd, bytes.data(), bytes.size(), at))
            return {};
        std::vector<uint64_t> sizes;
        for (size_t i = 0; i < bytes.size(); i += 4)
            sizes.push_back(bigEndian(&bytes[i], 4));
        return sizes;
    }

    std::optional<std::pair<uint64_t, uint64_t>> place(uint64_t sample) const
    {
        uint64_t firstOfRun = 0;
        for (size_t r = 0; r < m_runs.size(); ++r) {
            const Run& run = m_runs[r];
            const uint64_t endChunk = r + 1 < m_runs.size() ? m_runs[r + 1].firstChunk : m_chunkCount + 1;
            if (run.firstChunk < 1 || endChunk < run.firstChunk || run.samplesPerChunk == 0)
                return std::nullopt;
            const uint64_t inRun = (endChunk - run.firstChunk) * run.samplesPerChunk;
            if (sample >= firstOfRun + inRun) {
                firstOfRun += inRun;
                continue;
            }
            const uint64_t chunk = run.firstChunk - 1 + (sample - firstOfRun) / run.samplesPerChunk;
            const std::optional<uint64_t> chunkStart = entry(*m_chunks, 8, chunk, m_chunkWidth);
            const uint64_t firstOfChunk = sample - (sample - firstOfRun) % run.samplesPerChunk;
            const auto sizes = sizesOf(firstOfChunk, sample + 1);
            if (!chunkStart || sizes.empty())
                return std::nullopt;
            uint64_t offset = *chunkStart;
            for (size_t before = 0; before + 1 < sizes.size(); ++before)
                offset += sizes[before];
            return std::pair{offset, sizes.back()};
        }
        return std::nullopt;
    }

    int m_fd;
    bool m_valid = false;
    std::optional<Box> m_stsz;
    std::optional<Box> m_chunks;
    int m_chunkWidth = 4;
    uint64_t m_uniformSize = 0;
    uint64_t m_samples = 0;
    uint64_t m_chunkCount = 0;
    std::vector<Run> m_runs;
};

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
        constexpr uint64_t kSamplesPerTrack = 8;
        for (const auto& [start, size] : SampleTables(fd, *box).spread(kSamplesPerTrack)) {
            // No encoder starts a frame with 16 zero bytes: zeros there are a file overwritten or
            // never written, whatever its index still says.
            unsigned char bytes[16] = {};
            const size_t head = size_t(qMin<uint64_t>(16, size));
            if (size == 0 || start >= fileSize || size > fileSize - start || !readExactly(fd, bytes, head, start)
                || std::all_of(bytes, bytes + head, [](unsigned char b) { return b == 0; }))
                return false;
            sampled = true;
        }
    }
    return sampled;
}

bool IsCompleteMp4(int fd) { return StateOf(fd) == Mp4State::Complete; }

bool IsCompleteMp4(const QString& path) { return StateOf(path) == Mp4State::Complete; }

} // namespace Mp4Check
