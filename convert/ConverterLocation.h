#pragma once

#include "common/Expected.h"

#include <QString>

// The converter is the installed FFmpeg program: the path in $CLIPWEND_FFMPEG when it is set,
// else "ffmpeg" found on $PATH. Nothing is written out.
namespace ConverterLocation {

// The converter's full path. Fails naming the missing program and the Debian package that
// provides it.
Expected<QString> locate();

} // namespace ConverterLocation
