#pragma once

#include <QString>

// The converter is the installed FFmpeg program: the path in $CLIPWEND_FFMPEG when it is set,
// else "ffmpeg" found on $PATH. Nothing is written out.
namespace ConverterLocation {

// The converter's full path. Fails (Failure) naming the missing program and the Debian package
// that provides it.
QString locate();

} // namespace ConverterLocation
