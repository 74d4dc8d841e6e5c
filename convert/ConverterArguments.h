#pragma once

#include <QString>
#include <QStringList>

// The two command lines the program gives the converter, as argument vectors: nothing in a path
// can become an option or another command.
namespace ConverterArguments {

// A path as the converter must see it: a relative path gets "./" in front, so a name that
// begins with "-" is not read as an option and one with ":" not as a protocol.
QString PathArgument(const QString& path);

// converter -i SOURCE: the converter describes the source on its error stream and ends.
QStringList Probe(const QString& converter, const QString& source);

// converter -i SOURCE -y -b:v Nk OUTPUT: N kilobits per second of video, the output replaced
// without asking, the format taken from the ".mp4" name.
QStringList Encode(const QString& converter, const QString& source, qint16 kilobitsPerSecond, const QString& output);

} // namespace ConverterArguments
