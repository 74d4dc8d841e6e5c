#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QtEndian>
#include <QtTest>
#include <cmath>

// Sources for the fake converter that declare a length as a real AVI does: the instructions sit
// in a "JUNK" chunk behind AVI headers of one video stream at 25 frames a second. The converter's
// own figure comes from the "report=" lines as ever, so the two may differ.
namespace DeclaringSources {

inline QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray bytes = QByteArray(id, 4) + littleEndian32(quint32(body.size())) + body;
    if (body.size() % 2 == 1)
        bytes += '\0';
    return bytes;
}

inline QByteArray list(const char* type, const QByteArray& body) { return chunk("LIST", QByteArray(type, 4) + body); }

inline void write(const QString& path, const QStringList& instructions, double declaredSeconds)
{
    const auto frames = quint32(std::lround(declaredSeconds * 25));
    QByteArray mainHeader(56, '\0');
    qToLittleEndian<quint32>(40000, mainHeader.data()); // microseconds per frame
    qToLittleEndian<quint32>(frames, mainHeader.data() + 16);
    qToLittleEndian<quint32>(1, mainHeader.data() + 24); // streams
    QByteArray streamHeader(56, '\0');
    streamHeader.replace(0, 4, "vids");
    qToLittleEndian<quint32>(1, streamHeader.data() + 20);  // scale
    qToLittleEndian<quint32>(25, streamHeader.data() + 24); // rate
    qToLittleEndian<quint32>(frames, streamHeader.data() + 32);
    // The fake reads lines: the instructions begin on a line of their own.
    const QByteArray text = '\n' + instructions.join(QLatin1Char('\n')).toUtf8() + '\n';
    const QByteArray body = QByteArray("AVI ")
        + list("hdrl", chunk("avih", mainHeader) + list("strl", chunk("strh", streamHeader))) + chunk("JUNK", text);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("RIFF" + littleEndian32(quint32(body.size())) + body);
}

} // namespace DeclaringSources
