/*
 * Scrambles and unscrambles text by shifting each byte against a repeating key; scrambleText works
 * on UTF-8 and gives Latin-1, unscrambleText reverses both.
 */
#include "filelist/Scrambler.h"

#include "common/EventYield.h"
#include "common/Failure.h"

#include <QByteArray>

namespace Samples {
namespace {

constexpr qsizetype kMaxCodes = 32767;

// The code of each character of stored scrambled text; a character no single byte can hold (only
// in text that was never scrambled) counts as "?", as the ANSI reading would have it.
QByteArray latin1Codes(const QString& text)
{
    QByteArray codes;
    codes.reserve(text.size());
    for (QChar c : text)
        codes.append(char(c.unicode() > 0xFF ? '?' : c.unicode()));
    return codes;
}

template <typename Shift>
Expected<QByteArray> shiftCodes(const QByteArray& codes, const QString& key, Shift shift)
{
    const QByteArray keyCodes = key.toUtf8();
    // The limit counts UTF-8 bytes, not characters, and is checked before the key, so an overlong
    // text with an empty key reports overflow.
    if (codes.size() > kMaxCodes)
        return Failure::overflow();
    if (keyCodes.isEmpty())
        return Failure::invalidArgument();
    QByteArray out(codes.size(), Qt::Uninitialized);
    qsizetype keyAt = 0;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        EventYield::processEventsCoalesced();
        const int c = static_cast<unsigned char>(codes[i]);
        const int k = static_cast<unsigned char>(keyCodes[keyAt]);
        // The key index wraps, so a 3-byte key shifts the codes by its bytes 0, 1, 2, 0, 1, 2 and
        // so on.
        keyAt = (keyAt + 1) % keyCodes.size();
        out[i] = char(shift(c, k));
    }
    return out;
}

} // namespace

Expected<QString> scrambleText(const QString& text, const QString& key)
{
    const Expected<QByteArray> codes = shiftCodes(text.toUtf8(), key, [](int c, int k) {
        const int v = c + k;
        // Subtracting 255 keeps results in 1 to 255: code 200 with key 100 gives 300, stored as
        // 45.
        return v > 255 ? v - 255 : v;
    });
    if (!codes)
        return codes.failure();
    return QString::fromLatin1(*codes);
}

Expected<QString> unscrambleText(const QString& text, const QString& key)
{
    const Expected<QByteArray> codes = shiftCodes(latin1Codes(text), key, [](int c, int k) {
        const int v = c - k;
        // Adding 255 undoes the wrap: 45 minus 100 is -55, back to 200.
        return v < 1 ? v + 255 : v;
    });
    if (!codes)
        return codes.failure();
    return QString::fromUtf8(*codes);
}

} // namespace Samples
