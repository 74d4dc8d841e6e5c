#include "filelist/NameRules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace AddFolder {
namespace {

// Windows-1252 codes 128 to 159 that stand for characters beyond Latin-1.
constexpr std::array<std::pair<char16_t, int>, 27> kHighCodes{{
    {u'\u20AC', 0x80}, {u'\u201A', 0x82}, {u'\u0192', 0x83}, {u'\u201E', 0x84}, {u'\u2026', 0x85}, {u'\u2020', 0x86},
    {u'\u2021', 0x87}, {u'\u02C6', 0x88}, {u'\u2030', 0x89}, {u'\u0160', 0x8A}, {u'\u2039', 0x8B}, {u'\u0152', 0x8C},
    {u'\u017D', 0x8E}, {u'\u2018', 0x91}, {u'\u2019', 0x92}, {u'\u201C', 0x93}, {u'\u201D', 0x94}, {u'\u2022', 0x95},
    {u'\u2013', 0x96}, {u'\u2014', 0x97}, {u'\u02DC', 0x98}, {u'\u2122', 0x99}, {u'\u0161', 0x9A}, {u'\u203A', 0x9B},
    {u'\u0153', 0x9C}, {u'\u017E', 0x9E}, {u'\u0178', 0x9F},
}};

constexpr int kQuestionMark = 63;

// Names are mostly ASCII; their letters are folded here without a call into the Unicode tables.
char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    return c.toCaseFolded().unicode();
}

char16_t upper(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
    return c.toUpper().unicode();
}

} // namespace

int AnsiCode(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // The five unassigned positions pass through as their own codes.
    if (u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
        return u;
    const auto* found = std::find_if(kHighCodes.begin(), kHighCodes.end(), [u](const auto& p) { return p.first == u; });
    return found != kHighCodes.end() ? found->second : kQuestionMark;
}

bool HasUnsafeNameChars(QStringView name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) {
        const int code = AnsiCode(c);
        return code < 32 || (code >= 127 && code <= 159) || code == kQuestionMark;
    });
}

bool MatchesWildcard(QStringView name, QStringView pattern)
{
    if (pattern == u"*.*" || pattern == u"*")
        return true;
    qsizetype n = 0, p = 0;
    qsizetype starAt = -1, resumeName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeName = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || folded(pattern[p]) == folded(name[n]))) {
            ++n;
            ++p;
        } else if (starAt >= 0) {
            // Let the last "*" take one more character and try again from there.
            p = starAt + 1;
            n = ++resumeName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

WildcardPattern::WildcardPattern(const QString& pattern) : m_pattern(pattern), m_matchesAll(pattern == u"*.*" || pattern == u"*")
{
    const QStringView tail = QStringView(pattern).mid(1);
    const bool simple = pattern.startsWith(u'*') && !tail.isEmpty()
        && std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'*' && c != u'?'; });
    if (simple && !m_matchesAll)
        m_asciiTail = tail.toLatin1().toLower();
}

bool WildcardPattern::mayMatch(QByteArrayView nameBytes) const
{
    if (m_asciiTail.isEmpty())
        return !m_pattern.isEmpty();
    if (nameBytes.size() >= m_asciiTail.size()) {
        const QByteArrayView end = nameBytes.last(m_asciiTail.size());
        bool same = true;
        for (qsizetype i = 0; i < end.size() && same; ++i)
            same = char(folded(QChar(uchar(end[i])))) == m_asciiTail[i] || uchar(end[i]) >= 0x80;
        if (same)
            return true;
    }
    // Outside ASCII, case folding may bring other characters to the tail's letters.
    return std::any_of(nameBytes.begin(), nameBytes.end(), [](char b) { return uchar(b) >= 0x80; });
}

bool NtfsNameLess(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t ua = upper(a[i]);
        const char16_t ub = upper(b[i]);
        if (ua != ub)
            return ua < ub;
    }
    return a.size() < b.size();
}

} // namespace AddFolder
