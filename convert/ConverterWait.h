#pragma once

#include "convert/CommandRunner.h"

#include <functional>

class ProgressDisplay;

// How a run waits for its converters. The window waits on its own thread, tick by tick, keeping
// its events running and its bar moving; converting without a window just blocks the worker
// that started the converter. Both return the runner's result (the exit code, or the start
// failure's number) and tell how it ended through the command.
class ConverterWait {
public:
    virtual ~ConverterWait() = default;
    virtual int probe(const Shell32::Command& command) = 0;
    virtual int encode(const Shell32::Command& command) = 0;
};

// Waits on the window's thread with the wait counter on a bar, for a probe on its own
// (Video::GetBitrateOfAVI with a bar); an encode creeps the bar as a one-file run's would.
class BarWait final : public ConverterWait {
public:
    explicit BarWait(ProgressDisplay& bar) : m_bar(bar) {}
    int probe(const Shell32::Command& command) override;
    int encode(const Shell32::Command& command) override;

private:
    ProgressDisplay& m_bar;
};

// The window's waits while its run shows real progress: the window's events keep running,
// afterTick runs every tick (the run reads the encode's progress then), and once stop() reads
// true the converter is stopped at once.
class WatchedWait final : public ConverterWait {
public:
    WatchedWait(std::function<void()> afterTick, std::function<bool()> stop)
        : m_afterTick(std::move(afterTick)), m_stop(std::move(stop))
    {}
    int probe(const Shell32::Command& command) override { return Shell32::RunWatched(command, m_afterTick, m_stop); }
    int encode(const Shell32::Command& command) override { return Shell32::RunWatched(command, m_afterTick, m_stop); }

private:
    std::function<void()> m_afterTick;
    std::function<bool()> m_stop;
};

// Waits without a window: the calling thread sleeps until the converter ends.
class BlockingWait final : public ConverterWait {
public:
    int probe(const Shell32::Command& command) override { return Shell32::RunToEnd(command); }
    int encode(const Shell32::Command& command) override { return Shell32::RunToEnd(command); }
};
