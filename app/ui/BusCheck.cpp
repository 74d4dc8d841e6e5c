#include "app/ui/BusCheck.h"

#include "common/UniqueFd.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

enum class Answer { NoBus, Answers, Silent };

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
    for (const QByteArray& entry : addresses.split(';')) {
        if (entry.isEmpty())
            continue;
        const std::optional<SocketAddress> socket = UnixSocketOf(entry);
        if (!socket)
            return {};
        switch (Authenticate(*socket, timeoutMs)) {
        case Answer::Answers: return QString::fromUtf8(entry);
        case Answer::Silent: return {};
        case Answer::NoBus: break;
        }
    }
    return {};
}

} // namespace BusCheck
