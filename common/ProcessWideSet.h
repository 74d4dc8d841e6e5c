#pragma once

#include <QMutex>
#include <QSet>

// A set that every thread of the process shares, with the lock that guards it. Make one with new
// and never destroy it: an exit handler may still use it after static objects have gone.
template <typename T>
struct ProcessWideSet {
    QMutex lock;
    QSet<T> items;
    bool ended = false; // the program's last moments have begun: nothing more is listed
};
