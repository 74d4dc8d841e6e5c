/*
 * Checks that a track's sample index fits the file's media. MediaData::of records every top-level
 * mdat body in file order. SampleTables reads one trak's stsz, stts, stco or co64, and stsc
 * headers, checks that each declares no more entries than its box holds, and loads the stsc runs.
 * agree then confirms the runs account for every chunk and sample, the time table counts the same
 * samples, and each chunk's bytes lie inside one mdat body. spread and place locate single
 * samples, reading only the entries they need.
 */
#include "convert/Mp4CheckTables.h"

#include <algorithm>

using Mp4Boxes::bigEndian;
using Mp4Boxes::Box;
using Mp4Boxes::Entries;
using Mp4Boxes::findBox;
using Mp4Boxes::readExactly;

namespace Mp4Tables {
namespace {

// A writer puts its media in one "mdat", or in a few; thousands are a damaged file.
constexpr size_t kMaxMediaBoxes = 1024;
// The runs of chunks with the same number of samples: a handful in any file a converter writes.
constexpr uint64_t kMaxRuns = 1 << 20;
// More bytes than any file holds: a chunk this large lies nowhere.
constexpr uint64_t kBeyondAnyFile = uint64_t(1) << 62;

} // namespace

std::optional<MediaData> MediaData::of(int fd, uint64_t fileSize)
{
    MediaData media;
    for (uint64_t offset = 0; offset < fileSize;) {
        const std::optional<Box> box = Mp4Boxes::boxAt(fd, offset, fileSize);
        if (!box)
            return std::nullopt;
        // More than kMaxMediaBoxes mdat boxes fails the whole file rather than growing the list
        // without bound.
        if (box->is("mdat")) {
            if (media.m_bodies.size() == kMaxMediaBoxes)
                return std::nullopt;
            media.m_bodies.emplace_back(box->body, box->end);
        }
        offset = box->end;
    }
    // A file without mdat gives nothing, which mediaIsThere takes as missing media.
    if (media.m_bodies.empty())
        return std::nullopt;
    return media;
}

bool MediaData::holds(uint64_t start, uint64_t size) const
{
    // The boxes follow each other in the file, so they are sorted by where they start.
    const auto after = std::upper_bound(m_bodies.begin(), m_bodies.end(), start,
                                        [](uint64_t at, const std::pair<uint64_t, uint64_t>& body) { return at < body.first; });
    // The first body starting after start is found, so the one before it is the only candidate:
    // with bodies [40,500) and [600,900), start 550 picks [40,500) and fails its bound, while
    // start 20 has no candidate.
    if (after == m_bodies.begin())
        return false;
    const auto& [bodyStart, bodyEnd] = *(after - 1);
    // Comparing size with bodyEnd - start avoids the overflow start + size could make; a chunk may
    // end exactly at bodyEnd.
    return start >= bodyStart && start <= bodyEnd && size <= bodyEnd - start;
}

SampleTables::SampleTables(int fd, const Box& trak) : m_fd(fd)
{
    // The descent goes mdia, minf, stbl; any missing level leaves m_read false, so agree fails and
    // spread returns nothing.
    std::optional<Box> box = findBox(fd, trak.body, trak.end, "mdia");
    for (const char* inner : {"minf", "stbl"})
        box = box ? findBox(fd, box->body, box->end, inner) : std::nullopt;
    if (!box)
        return;
    m_stsz = findBox(fd, box->body, box->end, "stsz");
    m_stts = findBox(fd, box->body, box->end, "stts");
    m_chunks = findBox(fd, box->body, box->end, "stco");
    // Without stco the track takes co64, whose chunk offsets are 8 bytes wide.
    if (!m_chunks) {
        m_chunks = findBox(fd, box->body, box->end, "co64");
        m_chunkWidth = 8;
    }
    const std::optional<Box> stsc = findBox(fd, box->body, box->end, "stsc");
    unsigned char head[12];
    // The stsz body holds version and flags, a uniform sample size, a sample count, then
    // per-sample sizes only when the uniform size is 0.
    if (!m_stsz || !m_stts || !m_chunks || !stsc || m_stsz->bodySize() < 12 || !readExactly(fd, head, 12, m_stsz->body))
        return;
    m_uniformSize = bigEndian(head + 4, 4);
    m_samples = bigEndian(head + 8, 4);
    // Each table must hold the entries its count declares.
    if (!m_uniformSize && (m_stsz->bodySize() - 12) / 4 < m_samples)
        return;
    if (m_chunks->bodySize() < 8 || !readExactly(fd, head, 8, m_chunks->body))
        return;
    m_chunkCount = bigEndian(head + 4, 4);
    // Dividing the room instead of multiplying the count avoids overflow: a co64 whose body is 8 +
    // 40 bytes holds at most 5 entries.
    if ((m_chunks->bodySize() - 8) / uint64_t(m_chunkWidth) < m_chunkCount)
        return;
    // The stts entries are 8 bytes each: a sample count and a duration.
    if (m_stts->bodySize() < 8 || !readExactly(fd, head, 8, m_stts->body)
        || (m_stts->bodySize() - 8) / 8 < bigEndian(head + 4, 4))
        return;
    if (stsc->bodySize() < 8 || !readExactly(fd, head, 8, stsc->body))
        return;
    const uint64_t runCount = bigEndian(head + 4, 4);
    // The stsc entries are 12 bytes: first chunk, samples per chunk and a third field that is read
    // and dropped. kMaxRuns bounds the memory m_runs takes.
    if (runCount > kMaxRuns || (stsc->bodySize() - 8) / 12 < runCount)
        return;
    Entries runs(fd, stsc->body + 8, stsc->body + 8 + runCount * 12, 4);
    for (uint64_t run = 0; run < runCount; ++run) {
        const auto firstChunk = runs.next();
        const auto samplesPerChunk = runs.next();
        if (!firstChunk || !samplesPerChunk || !runs.next())
            return;
        m_runs.push_back({*firstChunk, *samplesPerChunk});
    }
    // m_read is set only here, so every earlier return leaves the tables unusable.
    m_read = true;
}

bool SampleTables::agree(const MediaData& media) const
{
    // The checks run cheapest first: the runs in memory, then the time table, then the chunk and
    // size tables with one holds call per chunk.
    return m_read && runsCoverTheChunks() && timesCountTheSamples() && chunksLieInTheMedia(media);
}

bool SampleTables::runsCoverTheChunks() const
{
    // No runs fits only a track with no chunks and no samples.
    if (m_runs.empty())
        return m_chunkCount == 0 && m_samples == 0;
    if (m_runs.front().firstChunk != 1)
        return false;
    uint64_t samples = 0;
    for (size_t r = 0; r < m_runs.size(); ++r) {
        const Run& run = m_runs[r];
        // A run spans chunks up to the next run's first chunk, and the last run up to
        // m_chunkCount; chunks count from 1. Runs {1,4} and {3,2} with 5 chunks give 2·4 + 3·2 =
        // 14 samples, which must equal m_samples.
        const uint64_t endChunk = r + 1 < m_runs.size() ? m_runs[r + 1].firstChunk : m_chunkCount + 1;
        // Each run begins a chunk of its own, and no chunk is without samples.
        if (endChunk <= run.firstChunk || endChunk > m_chunkCount + 1 || run.samplesPerChunk == 0
            || run.samplesPerChunk > m_samples)
            return false;
        // Both factors are below 2^32: the product fits.
        samples += (endChunk - run.firstChunk) * run.samplesPerChunk;
        if (samples > m_samples)
            return false;
    }
    return samples == m_samples;
}

bool SampleTables::timesCountTheSamples() const
{
    // The entry count is read again from the file because the constructor checked only its bound.
    unsigned char head[8];
    if (!readExactly(m_fd, head, 8, m_stts->body))
        return false;
    const uint64_t entries = bigEndian(head + 4, 4);
    Entries times(m_fd, m_stts->body + 8, m_stts->body + 8 + entries * 8, 4);
    uint64_t samples = 0;
    // The counts of the entries are summed; the second value, the duration, is read and dropped.
    for (uint64_t e = 0; e < entries; ++e) {
        const auto count = times.next();
        if (!count || !times.next())
            return false;
        samples += *count;
        if (samples > m_samples)
            return false;
    }
    return samples == m_samples;
}

bool SampleTables::chunksLieInTheMedia(const MediaData& media) const
{
    // starts walks chunk offsets in chunk order and sizes walks per-sample sizes in sample order,
    // both in step with the runs; with a uniform size, sizes gets an empty range and is never
    // read.
    Entries starts(m_fd, m_chunks->body + 8, m_chunks->body + 8 + m_chunkCount * uint64_t(m_chunkWidth), m_chunkWidth);
    Entries sizes(m_fd, m_stsz->body + 12, m_uniformSize ? m_stsz->body + 12 : m_stsz->body + 12 + m_samples * 4, 4);
    for (size_t r = 0; r < m_runs.size(); ++r) {
        const Run& run = m_runs[r];
        const uint64_t endChunk = r + 1 < m_runs.size() ? m_runs[r + 1].firstChunk : m_chunkCount + 1;
        for (uint64_t chunk = run.firstChunk; chunk < endChunk; ++chunk) {
            const auto start = starts.next();
            if (!start)
                return false;
            uint64_t bytes = 0;
            if (m_uniformSize) {
                // Dividing tests the product before it is formed: a uniform size of 2^41 with 2^22
                // samples per chunk fails without multiplying.
                if (m_uniformSize > kBeyondAnyFile / run.samplesPerChunk)
                    return false;
                bytes = m_uniformSize * run.samplesPerChunk;
            } else {
                // Summing stops once bytes reaches kBeyondAnyFile, and holds then rejects that
                // size.
                for (uint64_t sample = 0; sample < run.samplesPerChunk && bytes < kBeyondAnyFile; ++sample) {
                    const auto size = sizes.next();
                    if (!size)
                        return false;
                    bytes += *size;
                }
            }
            if (!media.holds(*start, bytes))
                return false;
        }
    }
    return true;
}

std::vector<std::pair<uint64_t, uint64_t>> SampleTables::spread(uint64_t count) const
{
    std::vector<std::pair<uint64_t, uint64_t>> found;
    for (uint64_t i = 0; m_read && !m_runs.empty() && i < std::min(count, m_samples); ++i) {
        // With more samples than count, samples are picked evenly from first to last: 100 samples
        // and count 8 give 0, 14, 28, 42, 56, 70, 84, 99.
        const uint64_t sample = m_samples <= count ? i : (m_samples - 1) * i / (count - 1);
        const auto placed = place(sample);
        // One sample that cannot be placed empties the whole list.
        if (!placed)
            return {};
        found.push_back(*placed);
    }
    return found;
}

std::optional<uint64_t> SampleTables::entry(const Box& table, uint64_t headerSize, uint64_t index, int width) const
{
    unsigned char bytes[8];
    const uint64_t at = table.body + headerSize + index * uint64_t(width);
    // The read is bounded by the table box's end, so an index past the table gives nothing.
    if (at + uint64_t(width) > table.end || !readExactly(m_fd, bytes, size_t(width), at))
        return std::nullopt;
    return bigEndian(bytes, width);
}

// The sizes of the samples from first to before end, in one read: a chunk's samples are listed
// together.
std::vector<uint64_t> SampleTables::sizesOf(uint64_t first, uint64_t end) const
{
    constexpr uint64_t kMaxSamplesInChunk = 1 << 20;
    // An empty or over-large range gives an empty vector, which place takes as failure.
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

// Finds the run holding sample (counted from 0), then its chunk, then its offset by adding the
// sizes of the earlier samples in that chunk. With runs {1,4} and {3,2}, sample 9 is past the
// first run's 8, so it falls in chunk index 2; that chunk starts at sample 8, and the offset is
// the chunk start plus sample 8's size.
std::optional<std::pair<uint64_t, uint64_t>> SampleTables::place(uint64_t sample) const
{
    uint64_t firstOfRun = 0;
    for (size_t r = 0; r < m_runs.size(); ++r) {
        const Run& run = m_runs[r];
        const uint64_t endChunk = r + 1 < m_runs.size() ? m_runs[r + 1].firstChunk : m_chunkCount + 1;
        // spread requires only m_read, not agree, so the shape of each run is checked again here.
        if (run.firstChunk < 1 || endChunk < run.firstChunk || run.samplesPerChunk == 0)
            return std::nullopt;
        const uint64_t inRun = (endChunk - run.firstChunk) * run.samplesPerChunk;
        if (sample >= firstOfRun + inRun) {
            firstOfRun += inRun;
            continue;
        }
        // The chunk index passed to entry counts from 0, while run.firstChunk counts from 1.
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
    // A sample past every run lies nowhere.
    return std::nullopt;
}

} // namespace Mp4Tables
