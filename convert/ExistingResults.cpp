#include "convert/ExistingResults.h"

#include "common/Paths.h"
#include "common/UniqueFd.h"
#include "convert/AviHeader.h"
#include "convert/ConversionRules.h"
#include "convert/Mp4Check.h"
#include "convert/OutputNames.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace ExistingResults {
namespace {

// An MP4 takes its source's modification time, but a FAT file system (USB disks, camera cards)
// keeps times in 2-second steps: an MP4 there may be up to 2 s off the source it was made from.
constexpr qint64 kTimeStepNs = 2'000'000'000;

// Numbered forms looked at beyond one per same-named source: an earlier run may have had a few
// more of them, or a gap where one failed.
constexpr int kExtraNumbers = 8;

qint64 nanoseconds(const timespec& time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

bool asLongAsDeclared(const SourceFacts& source, const Mp4Facts& mp4)
{
    // A file that is no AVI declares no length here, and the partial MP4 of a cut one is as whole
    // and as dated as a full one: nothing proves such an MP4 complete, so it is converted again.
    if (!source.declaredUs)
        return false;
    if (!mp4.durationUs)
        return false;
    const qint64 longer = *mp4.durationUs - *source.declaredUs;
    // Not shorter than a whole result may be, and not longer than a whole one either: a longer
    // MP4 is another clip's.
    return ConversionRules::shortfallReason(source.declaredUs, mp4.durationUs).isEmpty()
        && longer <= qMax<qint64>(1'000'000, *source.declaredUs / 50);
}

} // namespace

SourceFacts readSource(const QString& path)
{
    SourceFacts facts;
    const UniqueFd file(::open(Paths::nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (path.isEmpty() || !file.isOpen() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return facts;
    facts.readable = true;
    facts.path = path;
    facts.modified = info.st_mtim;
    const AviHeader::Declaration declared = AviHeader::read(file.get());
    facts.declaredUs = declared.durationUs;
    facts.cutShort = declared.isCutShort();
    return facts;
}

Mp4Facts readMp4(const QString& path)
{
    Mp4Facts facts;
    const UniqueFd file(::open(Paths::nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) {
        const int error = errno;
        struct stat entry {};
        if (error == ENOENT || ::lstat(Paths::nativePath(path).constData(), &entry) != 0)
            return facts;
        // A link is never followed, and is no result of ours either.
        facts.state = error == ELOOP ? Mp4Facts::State::NotWhole : Mp4Facts::State::Unreadable;
        facts.problem = QString::fromLocal8Bit(std::strerror(error));
        return facts;
    }
    struct stat info {};
    facts.state = Mp4Facts::State::NotWhole;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return facts;
    facts.modified = info.st_mtim;
    if (!Mp4Check::isCompleteMp4(file.get()) || !Mp4Check::mediaIsThere(file.get()))
        return facts;
    facts.state = Mp4Facts::State::Whole;
    facts.durationUs = Mp4Check::durationUs(file.get());
    return facts;
}

bool usePicturesEnd(SourceFacts& source)
{
    if (!source.readable || source.cutShort || !source.declaredUs)
        return false;
    const UniqueFd file(::open(Paths::nativePath(source.path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    const std::optional<qint64> picturesEndUs = file.isOpen() ? AviHeader::picturesEndUs(file.get()) : std::nullopt;
    if (!picturesEndUs || *picturesEndUs >= *source.declaredUs)
        return false;
    source.declaredUs = picturesEndUs;
    return true;
}

Match matching(const SourceFacts& source, const Mp4Facts& mp4)
{
    if (!source.readable || source.cutShort || mp4.state != Mp4Facts::State::Whole || !asLongAsDeclared(source, mp4))
        return Match::None;
    const qint64 apart = qAbs(nanoseconds(mp4.modified) - nanoseconds(source.modified));
    if (apart == 0)
        return Match::Exact;
    return apart < kTimeStepNs ? Match::Near : Match::None;
}

QHash<int, QString> provenResults(const QStringList& sources, const QStringList& wanted)
{
    // Same-named sources compete for the same names, as naming treats letter case alike.
    QHash<QString, QList<int>> groups;
    QStringList groupOrder;
    for (int index = 0; index < int(sources.size()); ++index) {
        const QString key = wanted.at(index).toCaseFolded();
        if (!groups.contains(key))
            groupOrder.append(key);
        groups[key].append(index);
    }
    QHash<int, QString> proven;
    for (const QString& key : std::as_const(groupOrder)) {
        const QList<int>& members = groups.value(key);
        const QString& name = wanted.at(members.first());
        QList<QPair<QString, Mp4Facts>> candidates;
        for (int number = 1; number <= int(members.size()) + kExtraNumbers; ++number) {
            const QString path = number == 1 ? name : OutputNames::numbered(name, number);
            Mp4Facts facts = readMp4(path);
            if (facts.state == Mp4Facts::State::Whole)
                candidates.append({path, std::move(facts)});
        }
        if (candidates.isEmpty())
            continue;
        QList<SourceFacts> facts;
        for (const int index : members)
            facts.append(readSource(sources.at(index)));
        QList<bool> taken(candidates.size(), false);
        const auto match = [&](qsizetype member, Match round) {
            for (qsizetype c = 0; c < candidates.size(); ++c) {
                if (!taken.at(c) && matching(facts.at(member), candidates.at(c).second) == round) {
                    taken[c] = true;
                    proven.insert(members.at(member), candidates.at(c).first);
                    return;
                }
            }
        };
        // Frames dropped at recording end a whole copy at the last picture; that takes reading
        // the source's index, so only for a source no MP4 proved its own by the declared length.
        QList<bool> eligible(members.size(), true);
        for (const bool picturesOnly : {false, true}) {
            for (qsizetype member = 0; picturesOnly && member < members.size(); ++member)
                eligible[member] = !proven.contains(members.at(member)) && usePicturesEnd(facts[member]);
            for (const Match round : {Match::Exact, Match::Near})
                for (qsizetype member = 0; member < members.size(); ++member)
                    if (eligible.at(member) && !proven.contains(members.at(member)))
                        match(member, round);
        }
    }
    return proven;
}

QString skippedReason() { return QCoreApplication::translate("ConversionReasons", "Its complete MP4 is there already."); }

QString unreadableReason(const QString& outputPath, const QString& problem)
{
    return QCoreApplication::translate("ConversionReasons",
                                       "The MP4 %1 is there but cannot be read, so it is neither kept nor replaced: %2.")
        .arg(outputPath, problem);
}

QStringList namesAround(const QStringList& wanted, const QHash<int, QString>& proven)
{
    OutputNames names;
    for (const QString& path : proven)
        names.reserve(path);
    QStringList outputs;
    outputs.reserve(wanted.size());
    for (qsizetype index = 0; index < wanted.size(); ++index)
        outputs.append(proven.contains(int(index)) ? proven.value(int(index)) : names.claim(wanted.at(index)));
    return outputs;
}

std::optional<SourceResult> leftAlone(const QString& source, const QString& outputPath, bool proven)
{
    SourceResult result;
    result.source = source;
    if (proven) {
        result.status = SourceResult::Status::Skipped;
        result.output = outputPath;
        result.reason = skippedReason();
        struct stat info {};
        if (::stat(Paths::nativePath(source).constData(), &info) == 0 && S_ISREG(info.st_mode))
            result.sourceIdentity = FileIdentity::of(info);
        return result;
    }
    const Mp4Facts there = readMp4(outputPath);
    if (there.state != Mp4Facts::State::Unreadable)
        return std::nullopt;
    result.reason = unreadableReason(outputPath, there.problem);
    return result;
}

} // namespace ExistingResults
