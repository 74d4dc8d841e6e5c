#pragma once

#include <QRandomGenerator>
#include <QString>

// The varying part of a name that is created exclusively (the open fails if the name exists, and
// another is drawn): letters and digits only, so it means nothing to a shell or a converter.
inline QString randomNamePart(int length = 8)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return text;
}
