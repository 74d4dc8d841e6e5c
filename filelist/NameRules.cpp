/*
 * Matches file names case-insensitively against "*" and "?" wildcards, offers a quick test on a
 * name's raw bytes to skip names that cannot match, and orders names by their uppercased UTF-16
 * units.
 */
#include "filelist/NameRules.h"

#include <algorithm>

namespace FolderWalk {
namespace {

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

bool matchesWildcard(QStringView name, QStringView pattern)
{
    if (pattern == u"*.*" || pattern == u"*")
        return true;
    qsizetype n = 0, p = 0;
    qsizetype starAt = -1, resumeName = 0;
    // A mismatch after a "*" backtracks: with "*.avi" and "a.b.avi", the star first takes "a",
    // then "a.b", after which ".avi" matches to the end.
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
    // Trailing stars match the empty rest of the name, so "abc" matches "abc*".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

WildcardPattern::WildcardPattern(const QString& pattern) : m_pattern(pattern), m_matchesAll(pattern == u"*.*" || pattern == u"*")
{
    const QStringView tail = QStringView(pattern).mid(1);
    const bool simple = pattern.startsWith(u'*') && !tail.isEmpty()
        && std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'*' && c != u'?'; });
    // Only patterns like "*.avi" get a tail (".avi", lowercased) for the byte test; other patterns
    // leave it empty.
    if (simple && !m_matchesAll)
        m_asciiTail = tail.toLatin1().toLower();
}

bool WildcardPattern::mayMatch(QByteArrayView nameBytes) const
{
    // Without a tail, any non-empty pattern may match, so the full match decides.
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

bool ntfsNameLess(const QString& a, const QString& b)
{
    // Compares uppercased units up to the shorter length, then puts the shorter name first, so
    // "abc" sorts before "ABCD".
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t ua = upper(a[i]);
        const char16_t ub = upper(b[i]);
        if (ua != ub)
            return ua < ub;
    }
    return a.size() < b.size();
}

} // namespace FolderWalk
