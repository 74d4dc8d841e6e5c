#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names on Linux are bytes; most are UTF-8, but a name copied from an old camera card or
// another system may not be. Such a name must still become a row, and the converter must get its
// exact bytes. Bytes that are not part of valid UTF-8 are carried in the text as the lone
// surrogates U+DC80 to U+DCFF (the "surrogate escape" that Python uses for the same problem), so
// decoding and encoding a name gives back exactly the bytes it came from. Such characters show as
// a replacement glyph, which is as well as any text can show the name.
namespace NativeNames {

QString decode(QByteArrayView bytes);
QByteArray encode(const QString& text);

// True when the text carries bytes that are not UTF-8, so a user sees only an approximation.
bool hasEscapedBytes(const QString& text);

} // namespace NativeNames
