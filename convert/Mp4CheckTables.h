#pragma once

#include "convert/Mp4CheckBoxes.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// A track's sample tables: how many samples it has ("stsz", "stts"), how they group into chunks
// ("stsc") and where each chunk begins ("stco", or "co64" past 4 GB). A copy overwritten in its
// index may keep the movie's time in its header while the tables no longer describe the media;
// such a file plays cut short or not at all, so the tables are checked against each other and
// against where the media lies.
namespace Mp4Tables {

// Where the media data lies: the bodies of the file's top-level "mdat" boxes.
class MediaData {
public:
    // Nothing when the file has none, or more than an MP4 of any writer has.
    static std::optional<MediaData> of(int fd, uint64_t fileSize);
    // Whether the bytes from start on, size of them, lie in one of the boxes.
    bool holds(uint64_t start, uint64_t size) const;

private:
    std::vector<std::pair<uint64_t, uint64_t>> m_bodies; // sorted, each from its start to its end
};

class SampleTables {
public:
    SampleTables(int fd, const Mp4Boxes::Box& trak);

    // Whether the tables agree: the sample count of the sizes, the times and the chunk runs is
    // the same, every chunk has a run, and each chunk's samples lie inside the media data.
    // Reads every entry once, a piece at a time.
    bool agree(const MediaData& media) const;
    bool isEmpty() const { return m_samples == 0; }
    // Where each of up to `count` samples spread over the track begins, and its size; the last
    // sample is among them. Only the entries that lead to those samples are read.
    std::vector<std::pair<uint64_t, uint64_t>> spread(uint64_t count) const;

private:
    struct Run {
        uint64_t firstChunk; // counted from 1
        uint64_t samplesPerChunk;
    };

    bool runsCoverTheChunks() const;
    bool timesCountTheSamples() const;
    bool chunksLieInTheMedia(const MediaData& media) const;
    std::optional<uint64_t> entry(const Mp4Boxes::Box& table, uint64_t headerSize, uint64_t index, int width) const;
    std::vector<uint64_t> sizesOf(uint64_t first, uint64_t end) const;
    std::optional<std::pair<uint64_t, uint64_t>> place(uint64_t sample) const;

    int m_fd;
    bool m_read = false; // every table there and its header read
    std::optional<Mp4Boxes::Box> m_stsz;
    std::optional<Mp4Boxes::Box> m_stts;
    std::optional<Mp4Boxes::Box> m_chunks;
    int m_chunkWidth = 4;
    uint64_t m_uniformSize = 0;
    uint64_t m_samples = 0;
    uint64_t m_chunkCount = 0;
    std::vector<Run> m_runs;
};

} // namespace Mp4Tables
