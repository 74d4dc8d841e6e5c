#pragma once

#include "common/UniqueFd.h"

#include <QByteArray>
#include <QDeadlineTimer>

// The first half of asking a D-Bus bus whether it answers: reaching its socket, for each kind of
// address a bus client may be given. No call here waits past the deadline, name lookups
// included.
namespace BusCheck {

// How a bus behaved when asked.
enum class Answer {
    NoBus,     // nothing takes the connection: no socket there, or nobody listening
    Answers,   // the whole hand-shake was answered in time
    Silent,    // it took the connection but let the time limit pass
    Refuses,   // it answered, but with a refusal or nonsense: a client fails at once too
    Unchecked, // an address of a kind that cannot be reached here
};

struct Reached {
    Answer answer = Answer::NoBus; // Answers when the socket is connected
    UniqueFd socket;
};

// Connects to one address ("unix:path=", "unix:abstract=", "unix:runtime=yes", "tcp:",
// "nonce-tcp:"); for nonce-tcp the nonce is sent too. The socket is non-blocking.
Reached reach(const QByteArray& address, const QDeadlineTimer& deadline);

// Waits until fd is ready for events or the deadline passes; false on the deadline.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline);

} // namespace BusCheck
