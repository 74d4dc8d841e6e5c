#pragma once

#include "common/Expected.h"
#include "convert/ConverterExit.h"
#include "convert/Mp4Check.h"
#include "convert/SourceAudio.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Reading what the converter wrote on its error stream. A converter can print without end (a
// damaged source, a looping warning), so every reader here keeps bounded memory: the report is
// read in chunks and no line is kept longer than kLineCap bytes.
namespace ConverterReport {

// The longest line kept, in bytes. A longer line keeps its first kLineCap bytes and the rest up to
// its line end is dropped; a "bitrate" that only appears after that point is not seen. The
// converter's own lines are far shorter; only a runaway line is cut.
inline constexpr qsizetype kLineCap = 64 * 1024;

// How much of the end of an encode's report the failure reason is taken from.
inline constexpr qint64 kTailBytes = 8 * 1024;

// Calls onLine for every line of the file from byte `from` to its end, reading with pread (the
// descriptor's offset is left alone). Lines end in CR LF, LF or CR; the line end is not passed on.
// When `from` falls inside a line, that cut line is skipped. Fails with the errno text, after
// `name`, when the file cannot be read.
Expected<void> forEachLine(int fd, const QString& name, qint64 from, const std::function<void(QByteArrayView line)>& onLine);

// The same over text in memory.
void forEachLineOf(QByteArrayView text, const std::function<void(QByteArrayView line)>& onLine);

// The probe's rule over one line stream: the line the converter writes about the source as a
// whole ("  Duration: ..., start: ..., bitrate: 1047 kb/s") decides, never a stream's title or
// any other line that holds the word; from it up to ten characters after the first "bitrate: "
// (or from the ninth character when there is no "bitrate: "), blanks trimmed, every "kb/s"
// removed. Empty when the report has no such line, or more than one, which only a tag's name
// that holds line ends can give: which one is the converter's is then unknown.
Expected<QString> bitrateTextOf(int fd, const QString& name);
// The same rule over a report in memory.
QString bitrateTextOf(QByteArrayView report);

// Each audio track in the source's order, from the probe's lines
// "  Stream #0:1: Audio: pcm_s16le (...), 44100 Hz, stereo, s16, 1411 kb/s": its bitrate and its
// number of channels ("mono", "stereo", "5.1(side)", "6 channels"), each 0 where the line gives
// none. Empty for a silent source.
QList<SourceAudio> audioTracksOf(QByteArrayView report);

// What a probe's report tells, read in one pass: the bitrate text as above, the source's
// duration in microseconds from that same line (nothing when unknown), the recording date its
// own tags give, in UTC (RecordingDate::TagRule; nothing when it has none), and its audio tracks
// as audioTracksOf reads them.
struct ProbeReading {
    QString bitrateText;
    std::optional<qint64> durationUs;
    std::optional<QDateTime> recorded;
    QList<SourceAudio> audio;
};
Expected<ProbeReading> readProbe(int fd, const QString& name);

// The lines of the report's last `bytes`, each ended by LF; a line cut by the start of the tail is
// left out.
Expected<QByteArray> tailOf(int fd, const QString& name, qint64 bytes = kTailBytes);

// Why an encode gave no usable MP4, for the final message; empty when it succeeded (exited 0 and
// wrote a complete MP4). The reason names the cause: the converter's own error line, the signal
// that stopped it, why it could not start, or its exit code; never a progress line.
// reportTail is the end of the converter's error output (tailOf).
QString failureReason(const ConverterExit& exit, const QByteArray& reportTail, Mp4Check::Mp4State output);

// Whether the converter's error lines in a report tail say that a file system it wrote to was
// full, or the user's quota on it used up ("[error] Error writing trailer of ...: No space left on
// device"). It can say so and still exit 0, and its MP4 is then incomplete.
bool reportsFullDisk(const QByteArray& reportTail);

// Why a converter that was asked only to describe a source does not work: it could not start, it
// ended with 126 or 127 (the program or a library it needs cannot be loaded), or a signal ended
// it (a crash, the memory killer). Empty when it ran and ended by itself.
QString brokenConverterReason(const ConverterExit& exit, const QByteArray& reportTail);

// The line of a report tail that names the cause: the last "[fatal]" line, else the first line of
// the last run of "[error]" lines (the converter prints the cause first and its consequences
// after it), else the last line that is neither blank nor a progress or statistics line. The
// level tag is removed. Empty when there is none.
QString causeLineOf(const QByteArray& reportTail);

} // namespace ConverterReport
