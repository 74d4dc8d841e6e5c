/*
 * Sets or unsets an environment variable for one object's lifetime and restores its earlier state
 * when destroyed; copying is deleted so that state is put back only once.
 */
#pragma once

#include "common/Paths.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Sets an environment variable ("-": unsets it) for as long as it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value) : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name))
    {
        m_saved = qgetenv(name);
        if (value == QLatin1String("-"))
            qunsetenv(name);
        else
            qputenv(name, Paths::nativePath(value));
    }
    ~ScopedVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    // Kept apart from m_saved because qgetenv gives an empty array both for an unset variable and
    // for one set to empty.
    bool m_wasSet;
    QByteArray m_saved;
};
