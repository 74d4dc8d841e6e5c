#include "app/ui/BusCheck.h"

#include "common/UniqueFd.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

struct SocketAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};

// The socket of one "unix:" address; nothing for any other kind.
std::optional<SocketAddress> UnixSocketOf(const QByteArray& entry)
{
    if (!entry.startsWith("unix:"))
        return std::nullopt;
    for (const QByteArray& pair : entry.mid(5).split(',')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = pair.left(equals);
        const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(equals + 1));
        const bool abstract = key == "abstract";
        if (equals < 0 || (key != "path" && !abstract) || value.isEmpty())
            continue;
        SocketAddress socket;
        // An abstract name begins with a NUL byte; a path ends with one.
        if (value.size() + 1 > qsizetype(sizeof socket.address.sun_path))
            return std::nullopt;
        socket.address.sun_family = AF_UNIX;
        std::memcpy(socket.address.sun_path + (abstract ? 1 : 0), value.constData(), size_t(value.size()));
        socket.length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(value.size()) + 1);
        return socket;
    }
    return std::nullopt;
}

enum class Answer { NoBus, Answers, Silent, Unchecked };

Answer Authenticate(const SocketAddress& bus, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.isOpen())
        return Answer::Silent;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&bus.address), bus.length) != 0)
        return errno == EAGAIN ? Answer::Silent : Answer::NoBus; // EAGAIN: a daemon that takes no more
    // The credentials go with the first byte; the user is named by the hex of its decimal digits.
    const QByteArray request = QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n";
    if (::send(socket.get(), request.constData(), size_t(request.size()), MSG_NOSIGNAL) != ssize_t(request.size()))
        return Answer::Silent;
    QByteArray reply;
    while (!reply.contains("\r\n") && reply.size() < 1024) {
        pollfd readable{socket.get(), POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return Answer::Silent;
        char buffer[256];
        const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return Answer::Silent;
        reply.append(buffer, got);
    }
    return reply.startsWith("OK ") ? Answer::Answers : Answer::Silent;
}

// The first bus of the addresses that takes a connection, and how it answered; a missing or
// refusing socket lets the next one be tried. Unchecked when an address of a kind that cannot be
// checked here comes first.
std::pair<Answer, QByteArray> FirstAnswer(const QByteArray& addresses, int timeoutMs)
{
    for (const QByteArray& entry : addresses.split(';')) {
        if (entry.isEmpty())
            continue;
        const std::optional<SocketAddress> socket = UnixSocketOf(entry);
        if (!socket)
            return {Answer::Unchecked, entry};
        const Answer answer = Authenticate(*socket, timeoutMs);
        if (answer != Answer::NoBus)
            return {answer, entry};
    }
    return {Answer::NoBus, {}};
}

} // namespace

namespace BusCheck {

QByteArray SystemBusAddresses()
{
    const QByteArray given = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    return given.isEmpty() ? QByteArray("unix:path=/run/dbus/system_bus_socket") : given;
}

QByteArray SessionBusAddresses()
{
    const QByteArray given = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!given.isEmpty())
        return given;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QByteArray() : "unix:path=" + (runtime + "/bus").toPercentEncoding("/");
}

QString AnsweringAddress(const QByteArray& addresses, int timeoutMs)
{
    const auto [answer, entry] = FirstAnswer(addresses, timeoutMs);
    return answer == Answer::Answers ? QString::fromUtf8(entry) : QString();
}

bool SetAsideSilentSessionBus(int timeoutMs)
{
    const QByteArray addresses = SessionBusAddresses();
    if (addresses.isEmpty() || FirstAnswer(addresses, timeoutMs).first != Answer::Silent)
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
