#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// A folder tree made in a fresh temporary folder for one test, removed afterwards.
class TempTree {
public:
    TempTree() = default;
    // Names that are not UTF-8 do not survive Qt's own removal, so the tree goes byte by byte.
    ~TempTree()
    {
        ::nftw(
            QFile::encodeName(m_dir.path()).constData(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); },
            16, FTW_DEPTH | FTW_PHYS);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // Entries ending with "/" become folders, the others small files; parents are made too.
    void make(const QStringList& entries) const
    {
        for (const QString& entry : entries) {
            if (entry.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(path(entry));
                continue;
            }
            QDir().mkpath(path(entry).section(QLatin1Char('/'), 0, -2));
            QFile file(path(entry));
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
        }
    }

    // Names given as raw bytes, for names that are not UTF-8.
    void makeRawFolder(const QByteArray& relative) const { ::mkdir(raw(relative).constData(), 0755); }
    void makeRawFile(const QByteArray& relative) const
    {
        const int fd = ::open(raw(relative).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            ::close(fd);
    }

    void link(const QString& relative, const QString& target) const { QFile::link(target, path(relative)); }
    void fifo(const QString& relative) const { ::mkfifo(QFile::encodeName(path(relative)).constData(), 0644); }
    void socket(const QString& relative) const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path(relative));
        std::strncpy(address.sun_path, name.constData(), sizeof(address.sun_path) - 1);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::close(fd);
    }

private:
    QByteArray raw(const QByteArray& relative) const { return QFile::encodeName(m_dir.path()) + '/' + relative; }

    QTemporaryDir m_dir;
};
