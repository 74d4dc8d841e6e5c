#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The rules that the folder walk applies to names.
namespace AddFolder {

// The character's code in the Windows-1252 code page, which the folder-name filter was made for;
// a character outside it gives 63 ("?").
int AnsiCode(QChar c);

// True when the name holds a code below 32, from 127 to 159, or 63 ("?", which every character
// outside the code page becomes). The walk skips such subfolders with everything below them, so
// names with control characters, bytes that are not UTF-8, or characters a Windows-1252 reader
// cannot hold never reach the list. The empty name is safe.
bool HasUnsafeNameChars(QStringView name);

// Wildcard match as the directory search does it: "*" any run, "?" one character, letters in any
// case; "*.*" matches every name, with or without a dot.
bool MatchesWildcard(QStringView name, QStringView pattern);

// One pattern applied to many names. A directory holds far more names than match, so for the
// usual "*.avi" a name's bytes on disk are looked at first, and only a name that may match is
// turned into text.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString& pattern);
    // False only when the name (UTF-8 bytes) cannot match.
    bool mayMatch(QByteArrayView nameBytes) const;
    bool matches(QStringView name) const { return m_matchesAll || MatchesWildcard(name, m_pattern); }

private:
    QString m_pattern;
    bool m_matchesAll = false;
    // For "*" followed by ASCII without wildcards: that ending, lower-cased.
    QByteArray m_asciiTail;
};

// The order of names in an NTFS directory: character by character after upper-casing.
bool NtfsNameLess(const QString& a, const QString& b);

} // namespace AddFolder
