#include "app/ui/DesktopSession.h"

#include "app/ui/BusCheck.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <atomic>
#include <mutex>

namespace {

// Long enough for a bus or logind on a busy machine, short enough that a question never
// outlives a short run by much.
constexpr int kCallTimeoutMs = 2000;

// logind keeps the system awake as long as this descriptor is open anywhere: closing it, or the
// end of the process however it comes, releases the lock. The answer comes from another thread,
// maybe after the run has ended: then it is let go at once.
class LockAnswer {
public:
    void settle(QDBusUnixFileDescriptor lock)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_released)
            m_lock = std::move(lock);
        m_settled = true;
    }
    void release()
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_released = true;
        m_lock = QDBusUnixFileDescriptor();
    }
    bool settled() const
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        return m_settled;
    }
    bool held() const
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        return m_lock.isValid();
    }

private:
    mutable std::mutex m_mutex;
    QDBusUnixFileDescriptor m_lock;
    bool m_settled = false;
    bool m_released = false;
};

class InhibitorLock final : public DesktopSession::AwakeLock {
public:
    explicit InhibitorLock(std::shared_ptr<LockAnswer> answer) : m_answer(std::move(answer)) {}
    ~InhibitorLock() override { m_answer->release(); }
    bool pending() const override { return !m_answer->settled(); }
    bool held() const override { return m_answer->held(); }

private:
    std::shared_ptr<LockAnswer> m_answer;
};

// Makes one call on a connection of its own to the bus at address, which has answered already,
// and closes the connection again; the reply, or an invalid message when there is none.
QDBusMessage callOnce(const QString& address, const QDBusMessage& call)
{
    static std::atomic<int> connections{0};
    const QString name = QStringLiteral("clipwend-desktop-%1").arg(++connections);
    QDBusMessage reply;
    {
        const QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        if (bus.isConnected())
            reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    }
    QDBusConnection::disconnectFromBus(name);
    return reply;
}

} // namespace

DBusDesktopSession::DBusDesktopSession() = default;

DBusDesktopSession::~DBusDesktopSession()
{
    for (const auto& worker : m_workers)
        worker->wait();
}

void DBusDesktopSession::runOffThread(std::function<void()> work)
{
    std::erase_if(m_workers, [](const std::unique_ptr<QThread>& worker) { return worker->isFinished(); });
    std::unique_ptr<QThread> worker(QThread::create(std::move(work)));
    worker->start();
    m_workers.push_back(std::move(worker));
}

std::unique_ptr<DesktopSession::AwakeLock> DBusDesktopSession::keepAwake(const QString& why)
{
    auto answer = std::make_shared<LockAnswer>();
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle") << QCoreApplication::applicationName() << why << QStringLiteral("block");
    runOffThread([answer, call, addresses = BusCheck::systemBusAddresses()] {
        const QString address = BusCheck::answeringAddress(addresses, BusCheck::kAnswerTimeoutMs);
        const QDBusReply<QDBusUnixFileDescriptor> reply = address.isEmpty() ? QDBusMessage() : callOnce(address, call);
        answer->settle(reply.isValid() ? reply.value() : QDBusUnixFileDescriptor());
    });
    return std::make_unique<InhibitorLock>(answer);
}

void DBusDesktopSession::notify(const QString& summary, const QString& body)
{
    const QByteArray addresses = BusCheck::sessionBusAddresses();
    if (addresses.isEmpty())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Application name, no notification to replace, the program's icon, the texts, no actions, no
    // hints, the service's own timeout. An error is of no use here.
    call << QCoreApplication::applicationName() << uint(0) << QStringLiteral("clipwend") << summary << body << QStringList()
         << QVariantMap() << int(-1);
    call.setAutoStartService(true);
    runOffThread([call, addresses] {
        const QString address = BusCheck::answeringAddress(addresses, BusCheck::kAnswerTimeoutMs);
        if (!address.isEmpty())
            callOnce(address, call);
    });
}
