#pragma once

#include "common/Expected.h"

#include <QString>
#include <QtGlobal>

// The conversions the program's readers rely on, with the runtime's rules: numbers may carry
// surrounding blanks, a sign, a fraction and an exponent; whole-number conversions round halves
// to even; anything out of range fails with Overflow and anything unreadable with Type mismatch.
namespace TextNumbers {

// True when text reads as a number under the rules above.
bool isNumeric(const QString& text);

// The number in text; fails with Type mismatch when it is not one.
Expected<double> toDouble(const QString& text);

// Rounds halves to even; fails with Overflow outside the target's range.
Expected<qint32> toInt32(double value);

Expected<qint32> toInt32(const QString& text);

// "True"/"False" in any letter case, or a number (0 is false); else Type mismatch.
Expected<bool> toBool(const QString& text);

// How a truth value is stored: "True" or "False".
QString boolText(bool value);

} // namespace TextNumbers
