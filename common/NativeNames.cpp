#include "common/NativeNames.h"

namespace NativeNames {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at bytes[i], or 0 when the byte cannot start one there.
// Overlong forms, encoded surrogates and code points beyond U+10FFFF are not valid.
int validSequenceLength(QByteArrayView bytes, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return quint8(bytes[k]); };
    const quint8 lead = byte(i);
    int length = 0;
    char32_t minimum = 0;
    char32_t code = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool isEscapedByte(char16_t unit) { return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF; }

} // namespace

QString decode(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    // Valid stretches are converted whole: a list of thousands of names is decoded at start-up.
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            text.append(QString::fromUtf8(bytes.sliced(runStart, end - runStart)));
    };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = validSequenceLength(bytes, i);
        if (length == 0) {
            flushRun(i);
            text.append(QChar(char16_t(kEscapeBase + quint8(bytes[i]))));
            runStart = ++i;
            continue;
        }
        i += length;
    }
    flushRun(bytes.size());
    return text;
}

QByteArray encode(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            bytes.append(QStringView(text).mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A low surrogate right after a high one is half of a character, not an escaped byte.
        if (!isEscapedByte(unit) || (i > 0 && text[i - 1].isHighSurrogate()))
            continue;
        flushRun(i);
        bytes.append(char(unit - kEscapeBase));
        runStart = i + 1;
    }
    flushRun(text.size());
    return bytes;
}

bool hasEscapedBytes(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isEscapedByte(text[i].unicode()) && !(i > 0 && text[i - 1].isHighSurrogate()))
            return true;
    return false;
}

} // namespace NativeNames
