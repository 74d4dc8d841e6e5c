#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The box structure of an MP4, read with pread so a descriptor's offset is left alone: box
// headers and the fields of the index, never the media.
namespace Mp4Boxes {

bool readExactly(int fd, unsigned char* buffer, size_t size, uint64_t offset);
uint64_t bigEndian(const unsigned char* bytes, int count);

// One box: its four-letter type, where its body begins and where it ends.
struct Box {
    unsigned char type[4];
    uint64_t body;
    uint64_t end;

    bool is(const char* name) const;
    uint64_t bodySize() const { return end - body; }
};

// The box whose header starts at offset, among boxes that end by end; nothing when the header
// cannot be read or does not fit.
std::optional<Box> boxAt(int fd, uint64_t offset, uint64_t end);

// The first box of the type among the boxes from `from` to `end`.
std::optional<Box> findBox(int fd, uint64_t from, uint64_t end, const char* type);

// The entries of a table, one after the other, read a piece at a time: a table of any length
// costs the same memory.
class Entries {
public:
    // The entries of `width` bytes (4 or 8) from `from` up to `end`.
    Entries(int fd, uint64_t from, uint64_t end, int width);
    // The next entry; nothing once the table ends or cannot be read.
    std::optional<uint64_t> next();

private:
    int m_fd;
    uint64_t m_at;
    uint64_t m_end;
    int m_width;
    std::vector<unsigned char> m_piece;
    size_t m_used = 0;
};

} // namespace Mp4Boxes
