#pragma once

#include <QString>
#include <QtGlobal>

// The conversions the program's readers rely on, with the runtime's rules: numbers may carry
// surrounding blanks, a sign, a fraction and an exponent; whole-number conversions round halves
// to even; anything out of range fails with Overflow and anything unreadable with Type mismatch.
namespace TextNumbers {

// True when text reads as a number under the rules above.
bool IsNumeric(const QString& text);

// The number in text; throws Failure (Type mismatch) when it is not one.
double ToDouble(const QString& text);

// Rounds halves to even; throws Failure (Overflow) outside the target's range.
qint32 ToInt32(double value);

qint32 ToInt32(const QString& text);

// "True"/"False" in any letter case, or a number (0 is false); else Type mismatch.
bool ToBool(const QString& text);

// How a truth value is stored: "True" or "False".
QString BoolText(bool value);

} // namespace TextNumbers
