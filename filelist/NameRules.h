#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The rules that the folder walk applies to names.
namespace FolderWalk {

// Wildcard match as the directory search does it: "*" any run, "?" one character, letters in any
// case; "*.*" matches every name, with or without a dot.
bool matchesWildcard(QStringView name, QStringView pattern);

// One pattern applied to many names. A directory holds far more names than match, so for the
// usual "*.avi" a name's bytes on disk are looked at first, and only a name that may match is
// turned into text.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString& pattern);
    // False only when the name (UTF-8 bytes) cannot match.
    bool mayMatch(QByteArrayView nameBytes) const;
    bool matches(QStringView name) const { return m_matchesAll || matchesWildcard(name, m_pattern); }

private:
    QString m_pattern;
    bool m_matchesAll = false;
    // For "*" followed by ASCII without wildcards: that ending, lower-cased.
    QByteArray m_asciiTail;
};

// The order of names in an NTFS directory: character by character after upper-casing.
bool ntfsNameLess(const QString& a, const QString& b);

} // namespace FolderWalk
