#pragma once

#include <QByteArray>
#include <QString>

// Whether a D-Bus bus answers at all, asked without Qt D-Bus. Qt makes every connection on one
// manager thread of its own, so a bus daemon that accepts a connection and then never answers
// would hold that thread for good, and with it every later D-Bus use of the process. A bus is
// handed to Qt only once it has answered its authentication here. Blocks for up to the time
// limit: call it off the window's thread.
namespace BusCheck {

// How long a bus may take to answer its authentication: a working daemon answers within
// milliseconds, even on a busy machine.
inline constexpr int kAnswerTimeoutMs = 2000;

// The system bus's addresses, as D-Bus clients find them (DBUS_SYSTEM_BUS_ADDRESS, else the
// standard socket).
QByteArray SystemBusAddresses();
// The session bus's addresses (DBUS_SESSION_BUS_ADDRESS, else the bus in XDG_RUNTIME_DIR); empty
// when there is none to try.
QByteArray SessionBusAddresses();

// The first of the addresses (separated by ";", as D-Bus writes them) whose bus answers
// "AUTH EXTERNAL" with "OK" within timeoutMs; a missing or refusing socket lets the next one be
// tried. Empty when none answers, when one accepts but stays silent, or when one of a kind that
// cannot be checked here comes first (only "unix:path=" and "unix:abstract=" can).
QString AnsweringAddress(const QByteArray& addresses, int timeoutMs);

// Qt's accessibility bridge connects to the session bus while the first window is built and waits
// for its answer without a time limit, so a session bus that takes the connection and stays
// silent (as AnsweringAddress finds it) would keep the window from ever opening. Such a bus is
// hidden from the rest of the process, and the user told on standard error; returns whether it
// was. A missing bus, or one of a kind that cannot be checked here, is left as it is. Call it
// before the QApplication is made.
bool SetAsideSilentSessionBus(int timeoutMs);

} // namespace BusCheck
