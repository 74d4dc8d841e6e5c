#pragma once

#include "app/ui/BusCheckSocket.h"

#include <QByteArray>
#include <QDeadlineTimer>

// The second half of asking a D-Bus bus whether it answers: the hand-shake a client makes before
// it can use the bus, up to the bus's answer to "Hello". A sandbox's proxy, for one, answers the
// authentication for a bus behind it that may never answer a message.
namespace BusCheck {

// Authenticates on the connected socket as D-Bus clients do (EXTERNAL, else DBUS_COOKIE_SHA1 with
// the user's keyring, else ANONYMOUS, as the bus offers them), then says Hello and reads messages
// until the answer to it. Answers for a reply, Refuses for an error reply, a rejected
// authentication or a closed connection, Silent when the deadline passes first.
Answer handshake(int socket, const QDeadlineTimer& deadline);

// The "Hello" call to the bus, serial 1, as the first message of a connection.
QByteArray helloMessage();

} // namespace BusCheck
