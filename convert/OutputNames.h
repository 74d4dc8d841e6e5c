#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// The MP4 names of one run, given out in list order. Cameras name their clips MVI_0001,
// DSCF0001 ... on every card, so sources of one run often want the same output; the first keeps
// it and each later one gets " (2)", " (3)" and so on before ".mp4", skipping names already
// given. Names that differ only in letter case count as the same, since camera cards and USB
// sticks (vfat, exFAT) cannot hold both. The same list run again gives the same names; an MP4
// left by an earlier run is no reason to change a name, it is replaced as before.
class OutputNames {
public:
    // The path this source gets for the path its naming rule gives.
    QString claim(const QString& wanted);
    // Gives out a path before the list is named (a source's own MP4 already in place), so that no
    // later claim gets it.
    void reserve(const QString& path);

    // The wanted path with " (number)" before its ".mp4".
    static QString numbered(const QString& wanted, int number);

private:
    QSet<QString> m_given;            // case-folded
    QHash<QString, int> m_nextNumber; // by case-folded wanted name: the number its next copy tries first
};
