#include "convert/ReportFile.h"

#include "common/Failure.h"
#include "common/Paths.h"
#include "common/SystemCalls.h"
#include "convert/ConverterReport.h"
#include "convert/UnfinishedFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Space taken now is space the converter cannot fail to get later. File systems without
// fallocate get no reservation; their reports are read as before.
int reserve(int fd, qint64 bytes)
{
    if (retryOnInterrupt([&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes)); }) == 0)
        return 0;
    return errno == EOPNOTSUPP || errno == ENOSYS ? 0 : errno;
}

const QString kSuffix = QStringLiteral(".txt");

// The maker's part of a report's name: what follows its kind, a word of letters.
QByteArray ownerPartOf(const QByteArray& name)
{
    const qsizetype dash = name.indexOf('-');
    if (dash <= 0 || !name.endsWith(kSuffix.toLatin1()))
        return {};
    for (const char c : name.left(dash))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return {};
    return name.mid(dash + 1).chopped(kSuffix.size());
}

} // namespace

Expected<ReportFile> ReportFile::create(const QString& folder, const QString& kind, const std::function<QString()>& randomPart)
{
    ReportFile report;
    // Another report may hold the name we drew: createExclusively draws again.
    const auto nameFor = [&](const QString& random) {
        return folder + QLatin1Char('/') + kind + QLatin1Char('-') + QString::fromLatin1(UnfinishedFiles::ownerTag())
            + QLatin1Char('-') + random + kSuffix;
    };
    const int fd = UnfinishedFiles::createHeld(
        AT_FDCWD, nameFor, 0600, &report.m_path, [](const QString& path) { return Paths::nativePath(path); }, randomPart);
    if (fd < 0)
        return Failure::fromErrno(errno, nameFor(QStringLiteral("XXXXXXXX")));
    report.m_file.reset(fd);
    if (const int error = reserve(report.m_file.get(), kReservedBytes)) {
        report.remove();
        return Failure::fromErrno(error, report.m_path);
    }
    return report;
}

Expected<ReportFile> ReportFile::createInMemory(const QString& kind)
{
    ReportFile report;
    report.m_file.reset(::memfd_create(Paths::nativePath(kind).constData(), MFD_CLOEXEC));
    if (!report.m_file.isOpen())
        return Failure::fromErrno(errno, kind);
    return report;
}

ReportFile::~ReportFile() { remove(); }

ReportFile& ReportFile::operator=(ReportFile&& other) noexcept
{
    if (this != &other) {
        remove();
        m_path = std::move(other.m_path);
        m_file = std::move(other.m_file);
    }
    return *this;
}

Expected<ConverterReport::ProbeReading> ReportFile::probeReading() const
{
    return ConverterReport::readProbe(m_file.get(), m_path);
}

Expected<QByteArray> ReportFile::tail() const { return ConverterReport::tailOf(m_file.get(), m_path); }

void ReportFile::remove()
{
    if (!m_file.isOpen())
        return;
    // A report kept in memory has no name to remove.
    if (m_path.isEmpty()) {
        m_file.reset();
        return;
    }
    // Removed while still held, so no sweeper takes the name for abandoned in between.
    ::unlink(Paths::nativePath(m_path).constData());
    m_file.reset();
    UnfinishedFiles::forget(Paths::nativePath(m_path));
}

void ReportFile::removeLeftovers(const QString& folder)
{
    const QByteArray native = Paths::nativePath(folder);
    const UniqueFd folderFd(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.isOpen())
        UnfinishedFiles::removeLeftovers(native, folderFd.get(), ownerPartOf);
}
