#pragma once

#include <QByteArray>
#include <QString>

// Whether a D-Bus bus answers at all, asked without Qt D-Bus. Qt makes every connection on one
// manager thread of its own, so a bus daemon that accepts a connection and then never answers
// would hold that thread for good, and with it every later D-Bus use of the process. A bus is
// handed to Qt only once it has answered its authentication here. Blocks for up to the time
// limit: call it off the window's thread.
namespace BusCheck {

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

} // namespace BusCheck
