#pragma once

#include "convert/Mp4Check.h"
#include "convert/UnfinishedFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(Mp4Check::Mp4State)

// What the tests of a conversion's results write and look at: MP4 boxes made by hand, files'
// contents, folders' entries, and the names a process gives the files it has not finished.
namespace ResultFiles {

// One ISO-BMFF box: 32-bit size, type, payload of `payload` bytes.
inline QByteArray box(const char* type, int payload)
{
    QByteArray bytes;
    const quint32 size = quint32(8 + payload);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((size >> shift) & 0xff));
    return bytes + QByteArray(type, 4) + QByteArray(payload, 'p');
}

// A box whose header gives `size` whatever its payload is: 0 (to the end), 1 (64-bit size next).
inline QByteArray boxHeader(const char* type, quint32 size, qint64 largeSize = -1)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((size >> shift) & 0xff));
    bytes += QByteArray(type, 4);
    if (largeSize >= 0)
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.append(char((quint64(largeSize) >> shift) & 0xff));
    return bytes;
}

inline const QByteArray kFtyp = box("ftyp", 16);

inline void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline QString errnoText(int value) { return QString::fromLocal8Bit(std::strerror(value)); }

// The maker's part of names made by the process pid on this machine.
inline QString ownerTag(pid_t pid)
{
    QByteArray host = UnfinishedFiles::ownerTag();
    host.truncate(host.lastIndexOf('-'));
    return QString::fromLatin1(host) + QLatin1Char('-') + QString::number(pid);
}

// A process id that no process has: a child's that has ended and been collected.
inline pid_t goneProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A folder for the files a test writes and a work folder for the converter's reports, both gone
// with the test. A test class derives from it and calls prepare() from initTestCase().
class Folders {
protected:
    void prepare() { QVERIFY(m_data.isValid() && m_work.isValid()); }
    QString path(const QString& name) const { return m_data.filePath(name); }

    QTemporaryDir m_data;
    QTemporaryDir m_work;
};

} // namespace ResultFiles
