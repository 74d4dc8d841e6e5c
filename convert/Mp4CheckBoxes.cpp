/*
 * Low-level readers for MP4 box structure. readExactly fills a buffer by pread at an absolute
 * offset, bigEndian decodes fields, boxAt parses one header and bounds it by an end, and findBox
 * walks sibling boxes with boxAt. Entries streams a table's fixed-width entries in pieces of up to
 * 64 KiB. Callers pass the enclosing box's body and end as the range, so a child is never taken to
 * reach past its parent.
 */
#include "convert/Mp4CheckBoxes.h"

#include "common/SystemCalls.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace Mp4Boxes {

bool readExactly(int fd, unsigned char* buffer, size_t size, uint64_t offset)
{
    size_t done = 0;
    while (done < size) {
        // A short read goes on from where it stopped; 0 at end of file or an error fails the whole
        // read, so a file shorter than asked for never counts as read.
        const ssize_t got = retryOnInterrupt([&] { return ::pread(fd, buffer + done, size - done, off_t(offset + done)); });
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

uint64_t bigEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    // Most significant byte first: bytes 00 00 01 00 with count 4 give 256.
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

bool Box::is(const char* name) const { return std::memcmp(type, name, 4) == 0; }

std::optional<Box> boxAt(int fd, uint64_t offset, uint64_t end)
{
    // A header is a 32-bit size and a four-letter type; size 1 means a 64-bit size follows.
    if (offset > end || end - offset < 8)
        return std::nullopt;
    unsigned char header[16];
    if (!readExactly(fd, header, 8, offset))
        return std::nullopt;
    uint64_t boxSize = bigEndian(header, 4);
    uint64_t headerSize = 8;
    if (boxSize == 1) {
        // For size 1 the real size is the 64-bit field after the type, and the body starts 16
        // bytes in.
        if (end - offset < 16 || !readExactly(fd, header + 8, 8, offset + 8))
            return std::nullopt;
        boxSize = bigEndian(header + 8, 8);
        headerSize = 16;
    } else if (boxSize == 0) {
        // "Up to the end": by definition the last box.
        boxSize = end - offset;
    }
    // A size smaller than its own header, or reaching past end, rejects the box: with offset 90
    // and end 100, a size of 20 fails.
    if (boxSize < headerSize || boxSize > end - offset)
        return std::nullopt;
    Box box{{}, offset + headerSize, offset + boxSize};
    std::memcpy(box.type, header + 4, 4);
    return box;
}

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

Entries::Entries(int fd, uint64_t from, uint64_t end, int width)
    : m_fd(fd), m_at(from), m_end(std::max(from, end)), m_width(width)
{}

std::optional<uint64_t> Entries::next()
{
    // Refills when the piece cannot supply one more entry. The piece is cut to whole entries, so
    // with width 4 and 10 bytes left only 8 are read; once nothing whole is left, every call gives
    // nothing.
    if (m_used + size_t(m_width) > m_piece.size()) {
        constexpr uint64_t kPiece = 64 * 1024;
        const uint64_t whole = (m_end - m_at) / uint64_t(m_width) * uint64_t(m_width);
        m_piece.resize(size_t(std::min(kPiece, whole)));
        m_used = 0;
        if (m_piece.empty() || !readExactly(m_fd, m_piece.data(), m_piece.size(), m_at)) {
            m_piece.clear();
            return std::nullopt;
        }
        m_at += m_piece.size();
    }
    const uint64_t value = bigEndian(&m_piece[m_used], m_width);
    m_used += size_t(m_width);
    return value;
}

} // namespace Mp4Boxes
