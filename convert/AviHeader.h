#pragma once

#include <QtGlobal>
#include <optional>

// What an AVI file declares about itself in its main header: how long its video is. A file cut
// short or damaged in the middle still carries the header it was written with, so this is the
// length the whole source would give.
namespace AviHeader {

// Frames × microseconds per frame from the "avih" header (the OpenDML "dmlh" frame count when
// the file has one, since "avih" counts only the first part of a large file). Nothing when the
// file is no AVI, the header says nothing (no frames, no frame time) or cannot be read. Reads
// with pread, so the descriptor's offset is left alone.
std::optional<qint64> DeclaredDurationUs(int fd);

} // namespace AviHeader
