#include "convert/SizeEstimate.h"

#include "common/Paths.h"
#include "convert/ConversionRules.h"
#include "convert/ConverterArguments.h"
#include "convert/DeclaredLengths.h"

#include <QMutexLocker>
#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace SizeEstimate {
namespace {

// The MP4's own bytes beyond its media: the index of every frame and the boxes around it, measured
// on the converter's files as about a kilobyte plus a few bytes for each frame.
constexpr qint64 kContainerBytes = 1024;
constexpr double kContainerBytesPerSecond = 400;

qint32 soundKbps(const SourceAudio& track)
{
    const qint32 kept = ConverterArguments::audioKbps(track);
    if (kept > 0)
        return kept;
    // Unknown: the converter's default for that many channels.
    return ConverterArguments::audioKbps({std::numeric_limits<qint32>::max(), track.channels});
}

} // namespace

SourceFacts read(const QString& path)
{
    SourceFacts facts;
    const std::optional<AviHeader::Declaration> declaration = DeclaredLengths::readDeclaration(path);
    if (!declaration)
        return facts;
    facts.bytes = declaration->heldBytes;
    facts.durationUs = declaration->durationUs;
    facts.audio = declaration->audio;
    facts.hasPictures = declaration->hasPictures;
    if (facts.bytes == 0) {
        // No AVI: the file's size is still known.
        struct stat info {};
        if (::stat(Paths::nativePath(path).constData(), &info) == 0)
            facts.bytes = info.st_size;
    }
    return facts;
}

qint64 mp4Bytes(const SourceFacts& facts, int quality)
{
    if (!facts.durationUs || *facts.durationUs <= 0)
        return facts.bytes;
    const double seconds = double(*facts.durationUs) / 1e6;
    // The probe reports whole kilobits per second, cut as the converter cuts them.
    const double probed = std::floor(double(facts.bytes) * 8 / seconds / 1000);
    if (probed > 2147483647.0)
        return facts.bytes;
    const Expected<qint32> video = ConversionRules::targetBitrate(qint32(probed), quality);
    if (!video)
        return facts.bytes;
    qint64 kilobits = facts.hasPictures ? *video : 0;
    for (const SourceAudio& track : facts.audio)
        kilobits += soundKbps(track);
    return qint64(std::llround(double(kilobits) * 1000 / 8 * seconds + kContainerBytesPerSecond * seconds)) + kContainerBytes;
}

} // namespace SizeEstimate

SizeEstimate::SourceFacts SizeEstimates::factsOf(const QString& path)
{
    struct stat info {};
    if (::stat(Paths::nativePath(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    const qint64 modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    {
        const QMutexLocker lock(&m_lock);
        const auto found = m_entries.constFind(path);
        if (found != m_entries.constEnd() && found->size == info.st_size && found->modifiedNs == modifiedNs)
            return found->facts;
    }
    // Read outside the lock: another thread may look up other files meanwhile.
    Entry entry{info.st_size, modifiedNs, SizeEstimate::read(path)};
    const QMutexLocker lock(&m_lock);
    m_entries.insert(path, entry);
    return entry.facts;
}

SizeEstimate::SourceFacts SizeEstimates::factsAsRead(const QString& path)
{
    {
        const QMutexLocker lock(&m_lock);
        if (const auto found = m_entries.constFind(path); found != m_entries.constEnd())
            return found->facts;
    }
    return factsOf(path);
}
