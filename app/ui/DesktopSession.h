#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QThread;

// What the window asks of the desktop around a run: that the system stays awake while it
// converts, and a word to the user when it ends unseen. Tests put in one that records.
class DesktopSession {
public:
    // Asked for while the system must not suspend for idleness; released when destroyed.
    class AwakeLock {
    public:
        virtual ~AwakeLock() = default;
        // Whether the answer is still awaited: a desktop service is asked off the window's
        // thread, so the lock can come after the run has begun, or never.
        virtual bool pending() const { return false; }
        // Whether the system is kept awake now.
        virtual bool held() const { return true; }
    };

    virtual ~DesktopSession() = default;
    // Returns at once; null when nothing can keep the system awake. The run goes on either way.
    virtual std::unique_ptr<AwakeLock> keepAwake(const QString& why) = 0;
    // A desktop notification, sent without waiting; without a notification service it is
    // dropped without an error.
    virtual void notify(const QString& summary, const QString& body) = 0;
};

// The freedesktop services over D-Bus: logind's "idle" inhibitor lock on the system bus, and the
// notification service on the session bus. Each is asked on a thread of its own, and only once
// its bus has answered (BusCheck), so a frozen bus daemon never holds the window nor Qt D-Bus.
class DBusDesktopSession final : public DesktopSession {
public:
    DBusDesktopSession();
    // Waits for the questions still out; each ends within its time limits.
    ~DBusDesktopSession() override;
    std::unique_ptr<AwakeLock> keepAwake(const QString& why) override;
    void notify(const QString& summary, const QString& body) override;

private:
    void runOffThread(std::function<void()> work);

    std::vector<std::unique_ptr<QThread>> m_workers;
};
