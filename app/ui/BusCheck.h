#pragma once

#include <QByteArray>
#include <QString>

// Whether a D-Bus bus answers at all, asked without Qt D-Bus. Qt makes every connection on one
// manager thread of its own and waits for the bus without a time limit, so a bus that takes a
// connection and then never answers (a frozen daemon, or a sandbox's proxy in front of one) would
// hold that thread for good, and with it every later D-Bus use of the process. A bus is handed to
// Qt only once it has answered the whole hand-shake here (BusCheckSocket, BusCheckHandshake).
// Blocks for up to the time limit: call it off the window's thread.
namespace BusCheck {

// How long a bus may take for the whole hand-shake: a working daemon answers within
// milliseconds, even on a busy machine.
inline constexpr int kAnswerTimeoutMs = 2000;

// The system bus's addresses, as D-Bus clients find them (DBUS_SYSTEM_BUS_ADDRESS, else the
// standard socket).
QByteArray systemBusAddresses();
// The session bus's addresses (DBUS_SESSION_BUS_ADDRESS, else the bus in XDG_RUNTIME_DIR); empty
// when there is none to try.
QByteArray sessionBusAddresses();

// The first of the addresses (separated by ";", as D-Bus writes them) whose bus answers the
// hand-shake up to "Hello" within timeoutMs, all addresses together; as a D-Bus client does, an
// address that takes no connection lets the next one be tried, and the first that takes it
// decides. Empty when none answers, and when an address of a kind that cannot be checked here
// ("unixexec:", "autolaunch:") comes first.
QString answeringAddress(const QByteArray& addresses, int timeoutMs);

// Qt's accessibility bridge and platform theme connect to the session bus while the first window
// is built and wait for its answers without a time limit, so a session bus that takes the
// connection and stays silent, at any point of the hand-shake, would keep the window from ever
// opening. Such a bus is hidden from the rest of the process, and the user told on standard
// error; returns whether it was. A missing bus, one that refuses at once, or one of a kind that
// cannot be checked here is left as it is. Call it before the QApplication is made.
bool setAsideSilentSessionBus(int timeoutMs);

} // namespace BusCheck
