#pragma once

#include <QByteArray>
#include <QString>

class ProgressDisplay;

// The bitrate probe: the converter describes the source on its error stream, which goes into the
// report "out.txt" in the work folder, and the bitrate is picked out of that report.
namespace Video {

// Where the converter is and where its report goes; either may be empty when the run could not
// find it, and the probe then reads no bitrate.
struct ProbeSetup {
    QString converter;
    QString workFolder;
};

// The text after "bitrate: " on the last line of the report that contains "bitrate": at most ten
// characters, blanks trimmed, every "kb/s" removed. Lines end in CR LF, LF or CR.
QString BitrateTextOf(const QByteArray& report);

// The source's bitrate in kilobits per second, 0 when it cannot be read. Failures are reported
// with the error dialog (naming the source and the text read so far) and the probe goes on.
qint16 GetBitrateOfAVI(const QString& sourcePath, const ProbeSetup& setup, ProgressDisplay& bar);

// The report's path inside a work folder.
QString ReportPath(const QString& workFolder);

} // namespace Video
