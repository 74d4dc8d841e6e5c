/*
 * Turns one D-Bus address into a connected, non-blocking socket. reach splits off the kind before
 * the first ":" and unescapes the key=value pairs with keysOf. Unix addresses then go through
 * unixSocketOf, and tcp and nonce-tcp through connectTcp, which resolves the host with lookUp and
 * tries its results with connect. Every wait uses the caller's one deadline, and waitFor is shared
 * with the hand-shake's reading and writing.
 */
#include "app/ui/BusCheckSocket.h"

#include <QFile>
#include <QHash>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <vector>

namespace BusCheck {
namespace {

// An address's key=value pairs, their values unescaped.
QHash<QByteArray, QByteArray> keysOf(const QByteArray& pairs)
{
    // A pair without "=" or with an empty key is dropped, and a later duplicate key replaces an
    // earlier one; "path=/tmp/a%20b" gives "path" mapped to "/tmp/a b".
    QHash<QByteArray, QByteArray> keys;
    for (const QByteArray& pair : pairs.split(',')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0)
            keys.insert(pair.left(equals), QByteArray::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return keys;
}

// One socket address with its used length; family feeds ::socket and stays AF_UNIX for unix
// addresses, which never set it.
struct SocketAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = AF_UNIX;
};

std::optional<SocketAddress> unixSocketOf(const QHash<QByteArray, QByteArray>& keys)
{
    // "path" wins over "abstract", and "abstract" wins over "runtime=yes"; with none of them the
    // name stays empty and nothing is returned.
    QByteArray name;
    bool abstract = false;
    if (keys.contains("path"))
        name = keys.value("path");
    else if (keys.contains("abstract")) {
        name = keys.value("abstract");
        abstract = true;
    } else if (keys.value("runtime") == "yes" && !qgetenv("XDG_RUNTIME_DIR").isEmpty())
        name = qgetenv("XDG_RUNTIME_DIR") + "/bus";
    SocketAddress socket;
    auto* unixAddress = reinterpret_cast<sockaddr_un*>(&socket.address);
    // An abstract name begins with a NUL byte; a path ends with one.
    if (name.isEmpty() || name.size() + 1 > qsizetype(sizeof unixAddress->sun_path))
        return std::nullopt;
    unixAddress->sun_family = AF_UNIX;
    std::memcpy(unixAddress->sun_path + (abstract ? 1 : 0), name.constData(), size_t(name.size()));
    // The length counts the name plus one NUL: the leading one of an abstract name, or the
    // trailing one of a path. With sun_path at offset 2, as on Linux,
    // "/run/dbus/system_bus_socket" (27 bytes) gives 30.
    socket.length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + 1);
    return socket;
}

// A host name may need a name server that does not answer; the lookup runs on a thread of its
// own, which is left to finish by itself when the deadline passes first.
std::optional<std::vector<SocketAddress>> lookUp(const QByteArray& host, const QByteArray& port, int family,
                                                 const QDeadlineTimer& deadline)
{
    // Shared with the lookup thread through a shared_ptr, so the thread can still write here after
    // lookUp has returned on the deadline.
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::vector<SocketAddress> found;
    };
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, port, family] {
        addrinfo hints{};
        hints.ai_family = family;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        std::vector<SocketAddress> found;
        // A failed lookup leaves the list empty rather than missing, so connectTcp reports NoBus
        // and the next address is tried.
        if (::getaddrinfo(host.constData(), port.constData(), &hints, &list) == 0) {
            for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
                SocketAddress address;
                // An address larger than sockaddr_storage is skipped.
                if (entry->ai_addrlen > sizeof address.address)
                    continue;
                std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
                address.length = entry->ai_addrlen;
                address.family = entry->ai_family;
                found.push_back(address);
            }
            ::freeaddrinfo(list);
        }
        const std::lock_guard<std::mutex> guard(lookup->mutex);
        lookup->found = std::move(found);
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> guard(lookup->mutex);
    // An expired deadline waits 0 ms but still checks the predicate once, so a lookup that has
    // just finished is used.
    if (!lookup->done.wait_for(guard, std::chrono::milliseconds(deadline.remainingTime()), [&] { return lookup->finished; }))
        return std::nullopt;
    return lookup->found;
}

// Connects without blocking past the deadline: Answers with the socket, NoBus when refused.
Reached connect(const SocketAddress& address, const QDeadlineTimer& deadline)
{
    Reached reached;
    // Non-blocking, so a tcp connect returns EINPROGRESS instead of waiting past the deadline;
    // SOCK_CLOEXEC keeps the socket out of child processes.
    UniqueFd socket(::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.isOpen())
        return reached;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0) {
        // EAGAIN: a unix socket whose listener takes no more, as a frozen daemon's fills up.
        if (errno == EAGAIN) {
            reached.answer = Answer::Silent;
            return reached;
        }
        // Any other error, such as a refused connection or a missing socket file, means NoBus, so
        // the caller tries the next address.
        if (errno != EINPROGRESS)
            return reached;
        if (!waitFor(socket.get(), POLLOUT, deadline)) {
            reached.answer = Answer::Silent;
            return reached;
        }
        // Once the socket is writable, SO_ERROR tells whether the pending connect worked; a
        // failure counts as NoBus.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return reached;
    }
    // Reached both by an immediate connect and by a pending one that completed.
    reached.answer = Answer::Answers;
    reached.socket = std::move(socket);
    return reached;
}

// The first of the host's addresses that takes the connection.
Reached connectTcp(const QHash<QByteArray, QByteArray>& keys, const QDeadlineTimer& deadline)
{
    const QByteArray family = keys.value("family");
    // A missing or unknown family asks for both IPv4 and IPv6.
    const int wanted = family == "ipv4" ? AF_INET : family == "ipv6" ? AF_INET6 : AF_UNSPEC;
    const QByteArray host = keys.value("host", "localhost");
    const std::optional<std::vector<SocketAddress>> addresses = lookUp(host, keys.value("port"), wanted, deadline);
    // A name lookup that outlasts the deadline counts as a silent bus, not a missing one.
    if (!addresses)
        return {Answer::Silent, {}};
    for (const SocketAddress& address : *addresses) {
        Reached reached = connect(address, deadline);
        // The first address that is not NoBus decides, so a Silent one stops the search without
        // trying the rest.
        if (reached.answer != Answer::NoBus)
            return reached;
    }
    return {};
}

// A nonce-tcp bus hears nothing before the 16 bytes of its nonce file.
bool sendNonce(int socket, const QByteArray& nonceFile)
{
    QFile file(QFile::decodeName(nonceFile));
    if (nonceFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    // Seventeen bytes are asked for so that a longer file is caught: only exactly 16 bytes pass.
    const QByteArray nonce = file.read(17);
    // One send on the non-blocking socket; a short or failed send returns false, which reach turns
    // into Refuses.
    return nonce.size() == 16 && ::send(socket, nonce.constData(), 16, MSG_NOSIGNAL) == 16;
}

} // namespace

bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd ready{fd, events, 0};
        // The remaining time is clamped at 0, so an expired deadline polls once without waiting.
        const int result = ::poll(&ready, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (result < 0 && errno == EINTR)
            continue;
        // poll also reports an error or hang-up as ready, which returns true and leaves the next
        // send or recv to meet the failure; a timeout or poll error returns false.
        return result > 0;
    }
}

Reached reach(const QByteArray& address, const QDeadlineTimer& deadline)
{
    const qsizetype colon = address.indexOf(':');
    // Without a colon the whole address is the kind, with no keys: a bare "unix" gives NoBus, and
    // any other kind gives Unchecked.
    const QByteArray kind = address.left(colon);
    const QHash<QByteArray, QByteArray> keys = keysOf(colon < 0 ? QByteArray() : address.mid(colon + 1));
    if (kind == "unix") {
        const std::optional<SocketAddress> socket = unixSocketOf(keys);
        // A unix address without a usable name is treated as no bus, so the next entry is tried.
        return socket ? connect(*socket, deadline) : Reached{Answer::NoBus, {}};
    }
    if (kind == "tcp")
        return connectTcp(keys, deadline);
    if (kind == "nonce-tcp") {
        Reached reached = connectTcp(keys, deadline);
        if (reached.answer == Answer::Answers && !sendNonce(reached.socket.get(), keys.value("noncefile")))
            return {Answer::Refuses, {}};
        return reached;
    }
    // Any other kind, such as "unixexec:" or "autolaunch:", is left unchecked.
    return {Answer::Unchecked, {}};
}

} // namespace BusCheck
