#pragma once

#include "common/AppInfo.h"

#include <QString>

// The parts of the error dialog's text that tests compare exactly.
namespace ErrorTexts {

inline const QString kWhatToDo =
    QStringLiteral("What to do: press OK, and Clipwend goes on with its next step. Should this happen again, Ctrl+C "
                   "copies this message for a report of the problem; Help (F1) opens the user guide.");

// The dialog's second line: the program, its release, what the user was doing and the step.
inline QString where(const QString& doing, int line)
{
    return QStringLiteral("Where: Clipwend ") + AppInfo::version() + QStringLiteral(", ") + doing + QStringLiteral(", step ")
        + QString::number(line);
}

} // namespace ErrorTexts
