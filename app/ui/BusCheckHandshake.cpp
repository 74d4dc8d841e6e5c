#include "app/ui/BusCheckHandshake.h"

#include <QByteArrayList>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <cerrno>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace BusCheck {
namespace {

// Reads from the socket as the hand-shake needs it, within one deadline for the whole of it.
class Conversation {
public:
    Conversation(int socket, const QDeadlineTimer& deadline) : m_socket(socket), m_deadline(deadline) {}

    bool send(const QByteArray& bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t done = ::send(m_socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (done > 0)
                sent += done;
            else if (done < 0 && errno == EINTR)
                continue;
            else if (done < 0 && errno == EAGAIN) {
                if (waitFor(m_socket, POLLOUT, m_deadline))
                    continue;
                m_timedOut = true;
                return false;
            } else
                return false;
        }
        return true;
    }

    // Fills the buffer to at least size bytes; false when the connection ends or time is up.
    bool fill(qsizetype size)
    {
        while (m_buffer.size() < size) {
            if (!waitFor(m_socket, POLLIN, m_deadline)) {
                m_timedOut = true;
                return false;
            }
            char chunk[4096];
            const ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0)
                return false;
            m_buffer.append(chunk, got);
        }
        return true;
    }

    // One line of the authentication, without its CR LF; empty when none came.
    QByteArray line()
    {
        qsizetype end;
        while ((end = m_buffer.indexOf("\r\n")) < 0) {
            if (m_buffer.size() > 16384 || !fill(m_buffer.size() + 1))
                return {};
        }
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        return line;
    }

    QByteArray take(qsizetype size)
    {
        const QByteArray taken = m_buffer.left(size);
        m_buffer.remove(0, size);
        return taken;
    }
    const QByteArray& buffer() const { return m_buffer; }
    Answer failure() const { return m_timedOut ? Answer::Silent : Answer::Refuses; }

private:
    int m_socket;
    QDeadlineTimer m_deadline;
    QByteArray m_buffer;
    bool m_timedOut = false;
};

// The user as both mechanisms name it: the decimal user id, hex-encoded.
QByteArray userId() { return QByteArray::number(::geteuid()).toHex(); }

// The user's home as D-Bus finds its keyrings there: from the user database, HOME only without one.
QString homeFolder()
{
    passwd entry{};
    passwd* found = nullptr;
    QByteArray buffer(16384, '\0');
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found && found->pw_dir)
        return QFile::decodeName(found->pw_dir);
    return QDir::homePath();
}

// DBUS_COOKIE_SHA1: the bus names a cookie of the user's keyring and a challenge; knowing the
// cookie proves the user.
QByteArray cookieResponse(const QByteArray& data)
{
    const QByteArrayList parts = QByteArray::fromHex(data).split(' ');
    if (parts.size() != 3 || parts.at(0).isEmpty() || parts.at(0).contains('/') || parts.at(0).startsWith('.'))
        return {};
    QFile keyring(homeFolder() + QStringLiteral("/.dbus-keyrings/") + QString::fromLatin1(parts.at(0)));
    if (!keyring.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& entry : keyring.readAll().split('\n')) {
        const QByteArrayList fields = entry.split(' ');
        if (fields.size() != 3 || fields.at(0) != parts.at(1))
            continue;
        const QByteArray challenge = QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
        const QByteArray digest =
            QCryptographicHash::hash(parts.at(2) + ':' + challenge + ':' + fields.at(2), QCryptographicHash::Sha1).toHex();
        return (challenge + ' ' + digest).toHex();
    }
    return {};
}

// True once the bus said OK to one of the mechanisms it offers.
bool authenticate(Conversation& talk)
{
    // The credentials go with the first byte, which is NUL.
    if (!talk.send(QByteArray(1, '\0') + "AUTH EXTERNAL " + userId() + "\r\n"))
        return false;
    QByteArray reply = talk.line();
    if (reply.startsWith("REJECTED")) {
        const QByteArrayList offered = reply.split(' ');
        if (offered.contains("DBUS_COOKIE_SHA1")) {
            if (!talk.send("AUTH DBUS_COOKIE_SHA1 " + userId() + "\r\n"))
                return false;
            reply = talk.line();
            if (reply.startsWith("DATA ")) {
                const QByteArray response = cookieResponse(reply.mid(5));
                if (!talk.send(response.isEmpty() ? QByteArray("CANCEL\r\n") : "DATA " + response + "\r\n"))
                    return false;
                reply = talk.line();
            }
        }
        if (reply.startsWith("REJECTED") && offered.contains("ANONYMOUS")) {
            if (!talk.send("AUTH ANONYMOUS " + QByteArray("clipwend").toHex() + "\r\n"))
                return false;
            reply = talk.line();
        }
    }
    return reply.startsWith("OK");
}

void pad(QByteArray& message, int alignment)
{
    while (message.size() % alignment != 0)
        message.append('\0');
}

// One header field holding a text: its code, the variant's signature, the text.
void addField(QByteArray& fields, char code, char type, const QByteArray& text)
{
    pad(fields, 8);
    fields.append(code).append('\1').append(type).append('\0');
    const quint32 length = qToLittleEndian(quint32(text.size()));
    fields.append(reinterpret_cast<const char*>(&length), 4).append(text).append('\0');
}

quint32 Number(const QByteArray& bytes, qsizetype at, bool bigEndian)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return bigEndian ? qFromBigEndian<quint32>(data) : qFromLittleEndian<quint32>(data);
}

// Reads messages until the reply to Hello: the bus may send a signal first.
Answer awaitReply(Conversation& talk)
{
    constexpr qint64 kLargestMessage = 128 * 1024 * 1024;
    for (;;) {
        if (!talk.fill(16))
            return talk.failure();
        const QByteArray& header = talk.buffer();
        const bool bigEndian = header.at(0) == 'B';
        if ((!bigEndian && header.at(0) != 'l') || header.at(3) != 1)
            return Answer::Refuses;
        const qint64 fieldsLength = Number(header, 12, bigEndian);
        const qint64 length = 16 + ((fieldsLength + 7) / 8) * 8 + Number(header, 4, bigEndian);
        if (length > kLargestMessage)
            return Answer::Refuses;
        const char type = header.at(1);
        if (type == 2)
            return Answer::Answers; // a method return: serial 1 is the only call there is
        if (type == 3)
            return Answer::Refuses;
        if (!talk.fill(length))
            return talk.failure();
        talk.take(length);
    }
}

} // namespace

QByteArray helloMessage()
{
    QByteArray fields;
    addField(fields, 1, 'o', "/org/freedesktop/DBus");
    addField(fields, 6, 's', "org.freedesktop.DBus");
    addField(fields, 2, 's', "org.freedesktop.DBus");
    addField(fields, 3, 's', "Hello");
    // Little-endian, a method call, no flags, version 1, no body, serial 1, then the fields.
    QByteArray message("l\1\0\1", 4);
    const quint32 numbers[] = {0, qToLittleEndian(quint32(1)), qToLittleEndian(quint32(fields.size()))};
    message.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    message.append(fields);
    pad(message, 8);
    return message;
}

Answer handshake(int socket, const QDeadlineTimer& deadline)
{
    Conversation talk(socket, deadline);
    if (!authenticate(talk))
        return talk.failure();
    if (!talk.send("BEGIN\r\n" + helloMessage()))
        return talk.failure();
    return awaitReply(talk);
}

} // namespace BusCheck
