#include "common/TextNumbers.h"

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
    // An exponent too large, such as "1e400", matches the pattern but is refused here.
    if (!ok || !std::isfinite(value))
        return false;
    if (out)
        *out = value;
    return true;
}

template <typename Int>
Expected<Int> roundToInt(double value)
{
    // For example, 2.5 gives 2, 3.5 gives 4 and -0.5 gives -0.
    const double rounded = std::nearbyint(value); // default rounding mode: halves to even
    // Written as a negated range test so that a NaN passed to the public toInt32(double) also
    // fails with Overflow.
    if (!(rounded >= double(std::numeric_limits<Int>::min()) && rounded <= double(std::numeric_limits<Int>::max())))
        return Failure::overflow();
    return static_cast<Int>(rounded);
}

} // namespace

bool isNumeric(const QString& text) { return parseNumber(text, nullptr); }

Expected<double> toDouble(const QString& text)
{
    double value = 0;
    if (!parseNumber(text, &value))
        return Failure::typeMismatch();
    return value;
}

Expected<qint32> toInt32(double value) { return roundToInt<qint32>(value); }

Expected<qint32> toInt32(const QString& text)
{
    const Expected<double> number = toDouble(text);
    if (!number)
        return number.failure();
    return toInt32(*number);
}

Expected<bool> toBool(const QString& text)
{
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // "0.0" is false and "2" is true. A word such as "yes" fails with Type mismatch.
    const Expected<double> number = toDouble(text);
    if (!number)
        return number.failure();
    return *number != 0.0;
}

QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace TextNumbers
