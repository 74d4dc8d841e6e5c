#include "convert/OutputNames.h"

QString OutputNames::numbered(const QString& wanted, int number)
{
    // Rule-made names end in ".mp4"; the number goes before it, or at the end of anything else.
    const qsizetype dot = wanted.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive) ? wanted.size() - 4 : wanted.size();
    return wanted.left(dot) + QStringLiteral(" (%1)").arg(number) + wanted.mid(dot);
}

void OutputNames::reserve(const QString& path) { m_given.insert(path.toCaseFolded()); }

QString OutputNames::claim(const QString& wanted)
{
    const QString wantedKey = wanted.toCaseFolded();
    // A whole archive of cards can bring thousands of "MVI_0001": each name goes on from the
    // number the last one of its kind got, so naming stays linear in the number of sources.
    int& number = m_nextNumber[wantedKey];
    QString name = wanted;
    QString key = wantedKey;
    for (number = qMax(number, 2); m_given.contains(key); ++number) {
        name = numbered(wanted, number);
        key = name.toCaseFolded();
    }
    m_given.insert(key);
    return name;
}
