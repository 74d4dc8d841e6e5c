#include "convert/ConverterArguments.h"

namespace ConverterArguments {

QString PathArgument(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    return QStringLiteral("./") + path;
}

QStringList Probe(const QString& converter, const QString& source)
{
    return {converter, QStringLiteral("-i"), PathArgument(source)};
}

QStringList Encode(const QString& converter, const QString& source, qint16 kilobitsPerSecond, const QString& output)
{
    return {converter,           QStringLiteral("-i"), PathArgument(source), QStringLiteral("-y"), QStringLiteral("-b:v"),
            QString::number(kilobitsPerSecond) + QLatin1Char('k'), PathArgument(output)};
}

} // namespace ConverterArguments
