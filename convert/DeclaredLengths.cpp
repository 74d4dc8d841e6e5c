/*
 * Reads the duration each source's AVI headers declare, one source after another, on a thread that
 * start makes at most once. Results go into a vector sized at construction. The thread fills an
 * entry and then publishes how many are read with a release store. from and of load that count
 * with acquire and look only below it, so other threads see only finished entries. The destructor
 * waits for the thread.
 */
#include "convert/DeclaredLengths.h"

#include "common/Paths.h"
#include "common/UniqueFd.h"

#include <QThread>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>

DeclaredLengths::DeclaredLengths(QStringList sources) : m_sources(std::move(sources)), m_lengths(size_t(m_sources.size())) {}

DeclaredLengths::~DeclaredLengths() { wait(); }

void DeclaredLengths::start(std::function<bool()> stopRequested)
{
    // A second start does nothing, so a second thread never writes the same entries.
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this, stopRequested = std::move(stopRequested)] { readAll(stopRequested); }));
    m_thread->start();
}

void DeclaredLengths::wait()
{
    if (m_thread)
        m_thread->wait();
}

void DeclaredLengths::readAll(const std::function<bool()>& stopRequested)
{
    for (qsizetype index = 0; index < m_sources.size(); ++index) {
        // Checked before each source, so after a stop m_read stays at the count finished and later
        // entries stay empty.
        if (stopRequested && stopRequested())
            return;
        m_lengths[size_t(index)] = read(m_sources.at(index));
        m_read.store(int(index) + 1, std::memory_order_release);
    }
}

DeclaredLengths::Sum DeclaredLengths::from(int first) const
{
    Sum sum;
    const int read = m_read.load(std::memory_order_acquire);
    // A negative first counts from 0. For example, with three sources read and first 1, entries 1
    // and 2 are summed, and an entry with no length adds nothing to either field.
    for (int index = qMax(0, first); index < read; ++index) {
        if (const std::optional<qint64>& length = m_lengths[size_t(index)]) {
            sum.microseconds += *length;
            ++sum.sources;
        }
    }
    return sum;
}

std::optional<qint64> DeclaredLengths::of(int index) const
{
    if (index < 0 || index >= m_read.load(std::memory_order_acquire))
        return std::nullopt;
    return m_lengths[size_t(index)];
}

std::optional<qint64> DeclaredLengths::read(const QString& path)
{
    const std::optional<AviHeader::Declaration> declaration = readDeclaration(path);
    return declaration ? declaration->durationUs : std::nullopt;
}

std::optional<AviHeader::Declaration> DeclaredLengths::readDeclaration(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray native = Paths::nativePath(path);
    // Without blocking on a FIFO; only the file's owner may leave its access time alone.
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    UniqueFd file(::open(native.constData(), flags | O_NOATIME));
    // O_NOATIME fails with EPERM on a file this user does not own, so the file is opened again
    // without it.
    if (!file.isOpen() && errno == EPERM)
        file.reset(::open(native.constData(), flags));
    struct stat info {};
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    try {
        return AviHeader::read(file.get());
    } catch (const std::exception&) {
        // Only estimates hang on it: a header that cannot be read leaves the length unknown, and
        // the source's own conversion says what is wrong with it.
        return AviHeader::Declaration();
    }
}
