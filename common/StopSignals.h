#pragma once

#include <array>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

// The signals that end a desktop session or a program started from a terminal (SIGTERM at
// shutdown or from kill, SIGHUP at logout, Ctrl+C and Ctrl+\ in the terminal) would end the
// program on the spot, leaving its converters running and their files behind. While an object of
// this class lives, they reach onStop on the thread that made it instead, through a descriptor that
// the handler only writes to, so onStop may do real work. The window and the command line both stop
// this way. One at a time; needs a QCoreApplication.
class StopSignals {
public:
    // When the signals cannot be taken, a line on standard error says so, and they keep the
    // handling they had: the program runs on, and a stop ends it as it would without us.
    explicit StopSignals(std::function<void(int signalNumber)> onStop);
    // Gives the signals back the handling they had before.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Whether a stop signal came that onStop has not been given yet, without taking it: work that
    // keeps the event loop waiting (a long folder walk) asks between its steps.
    bool pending() const;

    static constexpr size_t kCount = 4; // SIGTERM, SIGHUP, SIGINT, SIGQUIT

private:
    void takeSignals();

    std::array<struct sigaction, kCount> m_previous{};
    std::array<bool, kCount> m_taken{};
    std::function<void(int)> m_onStop;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
