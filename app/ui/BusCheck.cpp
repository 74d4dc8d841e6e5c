/*
 * Finds out whether a D-Bus bus answers by walking a ";"-separated address list. Each entry is
 * reached with BusCheck::reach, and a connected socket then goes through BusCheck::handshake, all
 * under one deadline. The first entry that takes a connection, or gives any answer other than
 * NoBus, decides the result. answeringAddress and setAsideSilentSessionBus both rest on
 * firstAnswer; the latter rewrites the session bus variable of this process when that bus is
 * Silent.
 */
#include "app/ui/BusCheck.h"

#include "app/ui/BusCheckHandshake.h"
#include "app/ui/BusCheckSocket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cstdio>
#include <utility>

namespace {

using BusCheck::Answer;

// The first bus of the addresses that takes a connection, and how it answered.
std::pair<Answer, QByteArray> firstAnswer(const QByteArray& addresses, int timeoutMs)
{
    // One deadline covers the whole list: with timeoutMs 2000, if the first entry uses 1500 ms,
    // the next one gets the 500 ms left.
    const QDeadlineTimer deadline(timeoutMs);
    for (const QByteArray& entry : addresses.split(';')) {
        if (entry.isEmpty())
            continue;
        BusCheck::Reached reached = BusCheck::reach(entry, deadline);
        if (reached.answer == Answer::Answers)
            return {BusCheck::handshake(reached.socket.get(), deadline), entry};
        // Silent, Refuses and Unchecked end the search as they are, as a client gives up at the
        // first address that takes its connection.
        if (reached.answer != Answer::NoBus)
            return {reached.answer, entry};
    }
    // An empty list, or one of only empty entries, ends here too.
    return {Answer::NoBus, {}};
}

} // namespace

namespace BusCheck {

QByteArray systemBusAddresses()
{
    const QByteArray given = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    return given.isEmpty() ? QByteArray("unix:path=/run/dbus/system_bus_socket") : given;
}

QByteArray sessionBusAddresses()
{
    const QByteArray given = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!given.isEmpty())
        return given;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // The folder is percent-encoded except "/", so a ",", ";" or space in it cannot split the
    // address; keysOf unescapes it again. For example, "/run/user/1000" gives
    // "unix:path=/run/user/1000/bus".
    return runtime.isEmpty() ? QByteArray() : "unix:path=" + (runtime + "/bus").toPercentEncoding("/");
}

QString answeringAddress(const QByteArray& addresses, int timeoutMs)
{
    const auto [answer, entry] = firstAnswer(addresses, timeoutMs);
    return answer == Answer::Answers ? QString::fromUtf8(entry) : QString();
}

bool setAsideSilentSessionBus(int timeoutMs)
{
    const QByteArray addresses = sessionBusAddresses();
    // Only Silent sets the bus aside; NoBus, Refuses, Unchecked and Answers leave the variable as
    // it was.
    if (addresses.isEmpty() || firstAnswer(addresses, timeoutMs).first != Answer::Silent)
        return false;
    // A folder below /dev/null can never exist: every connection to it fails at once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus");
    const QString line = QStringLiteral("clipwend: ")
        + QCoreApplication::translate("BusCheck",
                                      "the session bus takes connections but does not answer; Clipwend goes on without "
                                      "it, so it shows no notification and screen readers cannot reach it.")
        + QLatin1Char('\n');
    std::fputs(line.toLocal8Bit().constData(), stderr);
    return true;
}

} // namespace BusCheck
