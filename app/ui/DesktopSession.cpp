#include "app/ui/DesktopSession.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QStringList>
#include <QVariantMap>

namespace {

// Long enough for logind on a busy machine, short enough that a run without it starts at once.
constexpr int kInhibitTimeoutMs = 2000;

// logind keeps the system awake as long as this descriptor is open anywhere: closing it, or the
// end of the process however it comes, releases the lock.
class InhibitorLock final : public DesktopSession::AwakeLock {
public:
    explicit InhibitorLock(QDBusUnixFileDescriptor descriptor) : m_descriptor(std::move(descriptor)) {}

private:
    QDBusUnixFileDescriptor m_descriptor;
};

} // namespace

std::unique_ptr<DesktopSession::AwakeLock> DBusDesktopSession::keepAwake(const QString& why)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return nullptr;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle") << QCoreApplication::applicationName() << why << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, kInhibitTimeoutMs);
    if (!reply.isValid() || !reply.value().isValid())
        return nullptr;
    return std::make_unique<InhibitorLock>(reply.value());
}

void DBusDesktopSession::notify(const QString& summary, const QString& body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Application name, no notification to replace, the program's icon, the texts, no actions, no
    // hints, the service's own timeout. Nobody waits for the answer: an error is of no use here.
    call << QCoreApplication::applicationName() << uint(0) << QStringLiteral("clipwend") << summary << body << QStringList()
         << QVariantMap() << int(-1);
    call.setAutoStartService(true);
    bus.send(call);
}
