#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A D-Bus bus daemon as far as a client's hand-shake goes, on a unix path, an abstract name or a
// TCP port of this host, behaving as told: answering the whole hand-shake, refusing the
// authentication, or going silent at one point of it. The frozen daemon that never even accepts is
// SilentBus.
class FakeBus {
public:
    enum class Transport { Path, Abstract, Tcp };
    enum class Behaviour {
        SilentOnceConnected, // accepts, then never says a word
        SilentAfterAuth,     // answers the authentication, then never answers a message
        Answers,             // answers Hello
        Refuses,             // rejects every authentication
    };

    FakeBus(Transport transport, Behaviour behaviour, const QString& path = {}) : m_behaviour(behaviour)
    {
        if (transport == Transport::Tcp) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            socklen_t length = sizeof address;
            if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
                || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
                return;
            m_address = "tcp:host=127.0.0.1,port=" + QByteArray::number(ntohs(address.sin_port));
        } else {
            const QByteArray name = transport == Transport::Path
                ? QFile::encodeName(path)
                : "clipwend-test-bus-" + QByteArray::number(::getpid()) + "-" + QByteArray::number(quintptr(this));
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (size_t(name.size()) + 1 >= sizeof address.sun_path)
                return;
            const bool abstract = transport == Transport::Abstract;
            std::memcpy(address.sun_path + (abstract ? 1 : 0), name.constData(), size_t(name.size()));
            m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + 1);
            if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0)
                return;
            m_path = abstract ? QString() : path;
            m_address = (abstract ? "unix:abstract=" : "unix:path=") + name.toPercentEncoding("/");
        }
        if (::listen(m_listener, 16) != 0 || ::pipe2(m_stop, O_CLOEXEC) != 0)
            return;
        m_listening = true;
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeBus()
    {
        if (m_thread.joinable()) {
            [[maybe_unused]] const ssize_t written = ::write(m_stop[1], "x", 1);
            m_thread.join();
        }
        for (int fd : {m_listener, m_stop[0], m_stop[1]})
            if (fd >= 0)
                ::close(fd);
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    FakeBus(const FakeBus&) = delete;
    FakeBus& operator=(const FakeBus&) = delete;

    bool listening() const { return m_listening; }
    // For DBUS_SYSTEM_BUS_ADDRESS or DBUS_SESSION_BUS_ADDRESS.
    QByteArray address() const { return m_address; }
    // Whether a client got as far as its first message.
    bool heardHello() const { return m_heardHello; }

private:
    struct Client {
        int fd;
        QByteArray heard;
        bool authenticated = false;
    };

    void serve()
    {
        std::vector<Client> clients;
        for (;;) {
            std::vector<pollfd> waits{{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            for (const Client& client : clients)
                waits.push_back({client.fd, POLLIN, 0});
            if (::poll(waits.data(), waits.size(), -1) < 0)
                continue;
            if (waits[0].revents)
                break;
            if (waits[1].revents) {
                const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0)
                    clients.push_back({fd, {}});
            }
            for (size_t i = 2; i < waits.size(); ++i) {
                if (waits[i].revents && !answer(clients[i - 2])) {
                    ::close(clients[i - 2].fd);
                    clients[i - 2].fd = -1;
                }
            }
            std::erase_if(clients, [](const Client& client) { return client.fd < 0; });
        }
        for (const Client& client : clients)
            ::close(client.fd);
    }

    // Reads what the client sent and answers as the behaviour says; false once it has gone.
    bool answer(Client& client)
    {
        char chunk[4096];
        const ssize_t got = ::read(client.fd, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        client.heard.append(chunk, got);
        if (m_behaviour == Behaviour::SilentOnceConnected)
            return true;
        qsizetype end;
        while (!client.authenticated && (end = client.heard.indexOf("\r\n")) >= 0) {
            const QByteArray line = client.heard.left(end);
            client.heard.remove(0, end + 2);
            if (line.contains("AUTH"))
                say(client,
                    m_behaviour == Behaviour::Refuses ? "REJECTED EXTERNAL\r\n" : "OK 0123456789abcdef0123456789abcdef\r\n");
            else if (line == "BEGIN")
                client.authenticated = true;
            else
                say(client, "ERROR\r\n");
        }
        if (client.authenticated && client.heard.size() >= 16) {
            m_heardHello = true;
            if (m_behaviour == Behaviour::Answers) {
                // A method return to serial 1, with no body: its one header field is the serial
                // it replies to.
                say(client, QByteArray("l\2\1\1\0\0\0\0\1\0\0\0\x08\0\0\0\5\1u\0\1\0\0\0", 24));
            }
            client.heard.clear();
        }
        return true;
    }

    static void say(const Client& client, const QByteArray& bytes)
    {
        [[maybe_unused]] const ssize_t written = ::write(client.fd, bytes.constData(), size_t(bytes.size()));
    }

    Behaviour m_behaviour;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    bool m_listening = false;
    QString m_path;
    QByteArray m_address;
    std::atomic<bool> m_heardHello{false};
    std::thread m_thread;
};
