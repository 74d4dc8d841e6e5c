#include "common/TextNumbers.h"

#include "common/Failure.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace TextNumbers {
namespace {

bool parseNumber(const QString& text, double* out)
{
    // Blanks only around the number, as the runtime trims them; a lone sign or dot is no number.
    static const QRegularExpression pattern(QStringLiteral("^ *[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)? *$"));
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    if (out)
        *out = value;
    return true;
}

template <typename Int>
Int roundToInt(double value)
{
    const double rounded = std::nearbyint(value); // default rounding mode: halves to even
    if (!(rounded >= double(std::numeric_limits<Int>::min()) && rounded <= double(std::numeric_limits<Int>::max())))
        throw Failure::overflow();
    return static_cast<Int>(rounded);
}

} // namespace

bool isNumeric(const QString& text) { return parseNumber(text, nullptr); }

double toDouble(const QString& text)
{
    double value = 0;
    if (!parseNumber(text, &value))
        throw Failure::typeMismatch();
    return value;
}

qint32 toInt32(double value) { return roundToInt<qint32>(value); }
qint32 toInt32(const QString& text) { return toInt32(toDouble(text)); }

bool toBool(const QString& text)
{
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return toDouble(text) != 0.0;
}

QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace TextNumbers
