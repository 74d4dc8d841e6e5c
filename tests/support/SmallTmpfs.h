#pragma once

#include "common/Paths.h"
#include "common/UniqueFd.h"

#include <QString>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A tiny tmpfs mounted over a test's folder for as long as it lives, for a full disk or a
// read-only file system on demand. Mounting needs root; error() says why it could not be had, for
// the test's QSKIP.
class SmallTmpfs {
public:
    SmallTmpfs(const QString& folder, const char* options, unsigned long flags = 0) : m_folder(Paths::nativePath(folder))
    {
        if (::geteuid() != 0)
            m_error = QStringLiteral("needs root to mount a tmpfs");
        else if (::mount("clipwend-test", m_folder.constData(), "tmpfs", flags, options) != 0)
            m_error = QStringLiteral("cannot mount a tmpfs here: ") + QString::fromLocal8Bit(std::strerror(errno));
        else
            m_mounted = true;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    const QString& error() const { return m_error; }

    // Fills the file system to the last byte.
    void fillUp() const
    {
        const UniqueFd filler(::open((m_folder + "/filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        QVERIFY(filler.isOpen());
        const QByteArray block(4096, 'f');
        while (::write(filler.get(), block.constData(), size_t(block.size())) > 0) {}
        QCOMPARE(errno, ENOSPC);
        // Partial blocks too, so not even a byte is left.
        while (::write(filler.get(), "f", 1) > 0) {}
    }

private:
    QByteArray m_folder;
    QString m_error;
    bool m_mounted = false;
};
