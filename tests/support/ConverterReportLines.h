#pragma once

#include <QString>

// Lines of the converter's report as it writes them about a source, for the readers of its bitrate.
namespace ConverterReportLines {

inline const QString kDuration1047 = QStringLiteral("  Duration: 00:01:23.4, start: 0.000000, bitrate: 1047 kb/s");
inline const QString kStream = QStringLiteral("  Stream #0:0: Video: mpeg4, yuv420p, 160x120, 220 kb/s, 25 fps");

inline QString durationLine(const QString& bitrate)
{
    return QStringLiteral("  Duration: 00:00:02.00, start: 0.000000, bitrate: ") + bitrate;
}

} // namespace ConverterReportLines
