#include "convert/OutputNames.h"

namespace {

QString numbered(const QString& wanted, int number)
{
    // Rule-made names end in ".mp4"; the number goes before it, or at the end of anything else.
    const qsizetype dot = wanted.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive) ? wanted.size() - 4 : wanted.size();
    return wanted.left(dot) + QStringLiteral(" (%1)").arg(number) + wanted.mid(dot);
}

} // namespace

QString OutputNames::claim(const QString& wanted)
{
    QString name = wanted;
    for (int number = 2; m_given.contains(name.toCaseFolded()); ++number)
        name = numbered(wanted, number);
    m_given.insert(name.toCaseFolded());
    return name;
}
