#pragma once

#include <array>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

// The signals that end a desktop session or a program started from a terminal (SIGTERM at
// shutdown or from kill, SIGHUP at logout, Ctrl+C and Ctrl+\ in the terminal) would end the window
// on the spot, leaving its converters running and their files behind. While an object of this
// class lives, they reach onStop on the thread that made it instead, through a pipe that the
// handler only writes to, so onStop may do real work. One at a time.
class StopSignals {
public:
    explicit StopSignals(std::function<void(int signalNumber)> onStop);
    // Gives the signals back the handling they had before.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static constexpr size_t kCount = 4; // SIGTERM, SIGHUP, SIGINT, SIGQUIT

private:
    void takeSignals();

    std::array<struct sigaction, kCount> m_previous{};
    std::function<void(int)> m_onStop;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
