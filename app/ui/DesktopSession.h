#pragma once

#include <QString>
#include <memory>

// What the window asks of the desktop around a run: that the system stays awake while it
// converts, and a word to the user when it ends unseen. Tests put in one that records.
class DesktopSession {
public:
    // Held while the system must not suspend for idleness; released when destroyed.
    class AwakeLock {
    public:
        virtual ~AwakeLock() = default;
    };

    virtual ~DesktopSession() = default;
    // Null when nothing can keep the system awake; the run goes on either way.
    virtual std::unique_ptr<AwakeLock> keepAwake(const QString& why) = 0;
    // A desktop notification; without a notification service it is dropped without an error.
    virtual void notify(const QString& summary, const QString& body) = 0;
};

// The freedesktop services over D-Bus: logind's "idle" inhibitor lock on the system bus, and the
// notification service on the session bus.
class DBusDesktopSession final : public DesktopSession {
public:
    std::unique_ptr<AwakeLock> keepAwake(const QString& why) override;
    void notify(const QString& summary, const QString& body) override;
};
