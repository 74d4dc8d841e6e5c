#pragma once

#include <QSet>
#include <QString>
#include <utility>

// The source files of one run, by identity. The converter is told to replace its output without
// asking, so an output that is one of these files (the same name spelt differently, a link, a
// source that already ends in ".mp4") must never be handed to it.
class SourceFiles {
public:
    void add(const QString& path);
    // True when writing output would replace one of the sources: the same device and inode when
    // the output exists, else the same resolved path as a source that did not exist when added.
    bool containsFile(const QString& output) const;

    // The path with symbolic links resolved as far as it exists and "." and ".." taken out.
    static QString resolvedPath(const QString& path);

private:
    QSet<std::pair<quint64, quint64>> m_identities;
    QSet<QString> m_resolvedPaths;
};
