#pragma once

#include "common/Expected.h"

#include <QString>

// The scrambling of the stored sample list. Each code of the text (its UTF-8 bytes, 1 to 255) is
// shifted by the code of the key's character at the same place, the key repeating, and wrapped
// into 1 to 255; the result is kept as Latin-1 text, one character per code, so any path
// survives the round trip. Texts of more than 32,767 codes fail with Overflow and an empty key
// with an invalid argument. Both yield to the event loop as they go.
namespace Samples {

Expected<QString> scrambleText(const QString& text, const QString& key);
Expected<QString> unscrambleText(const QString& text, const QString& key);

} // namespace Samples
