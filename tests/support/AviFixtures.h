#pragma once

#include "VideoFixtures.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QtEndian>

// AVI files as damaged, odd or large ones come: small files of the real converter, patched in
// their bytes. The header chunks are found by their names, which come before any picture.
namespace AviFixtures {

inline QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline quint32 get32(const QByteArray& avi, qsizetype at) { return qFromLittleEndian<quint32>(avi.constData() + at); }

inline void put32(QByteArray& avi, qsizetype at, quint32 value) { qToLittleEndian(value, avi.data() + at); }

// Where the body of the first chunk with this name starts.
inline qsizetype body(const QByteArray& avi, const char* id) { return avi.indexOf(id) + 8; }

// Main header fields, and the first stream header's length.
constexpr qsizetype kMicrosecondsPerFrame = 0;
constexpr qsizetype kTotalFrames = 16;
constexpr qsizetype kStreamLength = 32;

// A sound-only AVI: the main header counts no frames.
inline bool makeAudioOnlyAvi(const QString& path, const QString& codec, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:r=44100"), QStringLiteral("-t"),
                  QString::number(seconds), QStringLiteral("-c:a"), codec, path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// An AVI with an MP3 track, and pictures (MPEG-4 part 2, as DivX) when withPictures.
inline bool makeMp3Avi(const QString& path, bool withPictures, int seconds)
{
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    if (withPictures)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("testsrc2=s=64x48:r=25:d=%1").arg(seconds) << QStringLiteral("-c:v")
                  << QStringLiteral("mpeg4");
    arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
              << QStringLiteral("sine=f=440:r=44100:d=%1").arg(seconds) << QStringLiteral("-c:a") << QStringLiteral("libmp3lame")
              << QStringLiteral("-b:a") << QStringLiteral("128k") << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// The "movi" list: where it starts and ends (its "idx1" follows), and the offsets of its chunks in
// order.
struct Movi {
    qsizetype list = 0;
    QList<qsizetype> chunks;
    qsizetype end = 0;
};

inline Movi findMovi(const QByteArray& avi)
{
    Movi movi;
    movi.list = avi.indexOf("movi") - 8;
    movi.end = movi.list + 8 + get32(avi, movi.list + 4);
    for (qsizetype at = movi.list + 12; at + 8 <= movi.end; at += 8 + get32(avi, at + 4) + (get32(avi, at + 4) & 1))
        movi.chunks.append(at);
    return movi;
}

// The sound stream's MP3 recounted as the DivX tools of its time wrote it: its length in bytes
// (sample size 1, scale 1, the byte rate as the rate) and one MP3 frame as the block, with the
// byte rate of the stream header and of "nAvgBytesPerSec" both declared at 1/divisor of the real
// one. Players and the converter go by the frames and play it whole; length / rate says divisor
// times as long.
inline bool countSoundInBytes(QByteArray& avi, quint32 divisor)
{
    qsizetype strh = -1;
    int number = 0;
    int sound = -1;
    for (qsizetype at = avi.indexOf("strh"); at >= 0; at = avi.indexOf("strh", at + 4), ++number) {
        if (avi.mid(at + 8, 4) == "auds") {
            strh = at + 8;
            sound = number;
        }
    }
    if (strh < 0)
        return false;
    const QByteArray chunkId = QByteArray::number(sound).rightJustified(2, '0') + "wb";
    quint32 bytes = 0;
    for (const qsizetype chunk : findMovi(avi).chunks) {
        if (avi.mid(chunk, 4) == chunkId)
            bytes += get32(avi, chunk + 4);
    }
    const qsizetype strf = avi.indexOf("strf", strh) + 8;
    const quint32 byteRate = get32(avi, strf + 8) / divisor;
    put32(avi, strh + 20, 1);        // scale
    put32(avi, strh + 24, byteRate); // rate
    put32(avi, strh + kStreamLength, bytes);
    put32(avi, strh + 44, 1); // sample size
    put32(avi, strf + 8, byteRate);
    avi[strf + 12] = char(1152 & 0xff); // nBlockAlign: one MP3 frame
    avi[strf + 13] = char(1152 >> 8);
    return bytes > 0;
}

// The first stream's "strl" list put inside `depth` more "strl" lists, one inside the other, as a
// hostile file nests them: 12 bytes a level, the header list and the RIFF chunk grown to hold
// them. The converter plays such a file as it plays the original.
inline QByteArray nestStreamList(const QByteArray& avi, int depth)
{
    const char* type = "strl";
    const qsizetype list = avi.indexOf(type) - 8;
    QByteArray nested = avi.left(list);
    quint32 size = get32(avi, list + 4) + quint32(depth) * 12;
    for (int level = 0; level < depth; ++level, size -= 12) {
        nested += "LIST....";
        put32(nested, nested.size() - 4, size);
        nested += type;
    }
    nested += avi.mid(list);
    const qsizetype headerList = 12;
    put32(nested, headerList + 4, get32(avi, headerList + 4) + quint32(depth) * 12);
    put32(nested, 4, get32(avi, 4) + quint32(depth) * 12);
    return nested;
}

// The last `count` frames become empty chunks, as a camera records frames it dropped: each keeps
// its place, the rest of its bytes become a "JUNK" chunk, and its index entry says size 0.
inline void dropLastFrames(QByteArray& avi, int count)
{
    const Movi movi = findMovi(avi);
    const qsizetype index = movi.end + 8;
    const qsizetype entries = get32(avi, index - 4) / 16;
    for (qsizetype entry = entries - count; entry < entries; ++entry) {
        const qsizetype chunk = movi.chunks[entry];
        const quint32 size = get32(avi, chunk + 4);
        put32(avi, chunk + 4, 0);
        avi.replace(chunk + 8, 4, "JUNK");
        put32(avi, chunk + 12, size - 8);
        put32(avi, index + entry * 16 + 12, 0);
    }
}

// A file laid out as OpenDML writes large ones, from a small AVI of one video stream: the first
// `firstFrames` frames in the first RIFF chunk with their "idx1", the rest in an "AVIX" part after
// it. The main header counts the first part only; the stream header counts all frames, unless
// the OpenDML header ("dmlh", which the converter leaves as "JUNK" in small files) is made to
// count them, when the stream header counts the first part as old writers did.
inline QByteArray openDmlLayout(const QByteArray& avi, int firstFrames, bool withDmlh)
{
    const Movi movi = findMovi(avi);
    const qsizetype split = movi.chunks[firstFrames];
    const qsizetype index = movi.end + 8;
    const quint32 frames = quint32(movi.chunks.size());

    QByteArray first = avi.left(split);
    put32(first, movi.list + 4, quint32(split - movi.list - 8));
    first += avi.mid(index - 8, 8 + firstFrames * 16);
    put32(first, first.size() - firstFrames * 16 - 4, quint32(firstFrames * 16));
    put32(first, 4, quint32(first.size() - 8));
    put32(first, body(first, "avih") + kTotalFrames, quint32(firstFrames));
    if (withDmlh) {
        first.replace(first.indexOf("odml") - 8, 4, "LIST");
        put32(first, body(first, "dmlh"), frames);
        put32(first, body(first, "strh") + kStreamLength, quint32(firstFrames));
    }

    const QByteArray rest = avi.mid(split, movi.end - split);
    QByteArray part("RIFF....AVIXLIST....movi");
    put32(part, 4, quint32(part.size() - 8 + rest.size()));
    put32(part, 16, quint32(4 + rest.size()));
    return first + part + rest;
}

} // namespace AviFixtures
