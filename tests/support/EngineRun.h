#pragma once

#include "convert/ConversionEngine.h"

#include <QtTest>

// An engine as a test runs it: started, then followed to its end with this thread's events
// running, as the window and the command line follow theirs.
class EngineRun {
public:
    // tick runs on this thread every 250 ms while the run goes on (ConversionEngine::Hooks::tick).
    explicit EngineRun(ConversionSetup& setup, ConversionEngine::Hooks hooks = {}, std::function<void()> tick = {})
        : m_engine(setup, withEnd(std::move(hooks), std::move(tick)))
    {}

    // Starts the run and returns once it has ended; false when it did not end within a minute.
    bool run(const QStringList& sources, const QStringList& outputs, int jobs)
    {
        m_engine.start(sources, outputs, jobs);
        return waitForEnd();
    }
    bool waitForEnd()
    {
        return QTest::qWaitFor([this] { return m_ended; }, 60000);
    }
    ConversionEngine& engine() { return m_engine; }

private:
    ConversionEngine::Hooks withEnd(ConversionEngine::Hooks hooks, std::function<void()> tick)
    {
        hooks.tick = std::move(tick);
        hooks.ended = [this] { m_ended = true; };
        return hooks;
    }

    bool m_ended = false;
    ConversionEngine m_engine;
};
