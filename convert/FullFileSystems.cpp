/*
 * Coordinates worker threads when an output file system fills up. The first failure on a device
 * marks it full and asks once, and later sources for that device are held. retry, giveUp or stop
 * hand the held sources back through a queue that next serves before fresh indices. One mutex
 * guards all shared state, and the condition variable wakes next after each hand-back. Rounds
 * count retries per device, so a failure from a conversion started before a retry is run again
 * without asking.
 */
#include "convert/FullFileSystems.h"

#include "common/Paths.h"
#include "convert/FileSystemOf.h"

#include <QCoreApplication>

namespace {

// The folder of an MP4 as people read it: without the last "/", but "/" for the root.
QString folderOf(const QString& outputPath)
{
    const QString folder = Paths::folderPart(outputPath);
    return folder.size() > 1 && folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
}

} // namespace

std::optional<FullFileSystems::Device> FullFileSystems::deviceOf(const QString& outputPath)
{
    const QString folder = folderOf(outputPath);
    {
        const std::lock_guard<std::mutex> locked(m_lock);
        // Each folder's device is cached. Two workers may both look up a new folder, and the later
        // insert only writes the same device again.
        if (const auto known = m_devices.constFind(folder); known != m_devices.constEnd())
            return *known;
    }
    // Looked at outside the lock: a folder on a slow network mount holds up no other worker.
    const std::optional<FileSystemOf::ExistingFolder> existing = FileSystemOf::nearestExisting(folder);
    // A folder whose file system cannot be told is not cached, so it is looked at again next time.
    const std::optional<Device> device = existing ? std::optional<Device>(existing->device) : std::nullopt;
    if (device) {
        const std::lock_guard<std::mutex> locked(m_lock);
        m_devices.insert(folder, *device);
    }
    return device;
}

FullFileSystems::Admission FullFileSystems::admit(int index, Device device, const QString& source, const QString& outputPath,
                                                  int* round)
{
    const std::lock_guard<std::mutex> locked(m_lock);
    if (round)
        *round = m_rounds[device];
    const auto full = m_full.find(device);
    // After a stop the converter starts nothing anyway, and the source is told stopped.
    if (full == m_full.end() || m_stopped)
        return Admission::Start;
    if (full->second.givenUp)
        return Admission::GivenUp;
    full->second.held.push_back({index, source, outputPath, std::nullopt});
    ++m_heldCount;
    return Admission::Held;
}

bool FullFileSystems::failedFull(int index, Device device, int round, const QString& outputPath, const SourceResult& result,
                                 const std::function<void(Device device, const QString& folder)>& ask)
{
    bool first = false;
    {
        const std::lock_guard<std::mutex> locked(m_lock);
        // first is true when this device has no failure recorded since its last retry.
        first = m_full.find(device) == m_full.end();
        // Started before the user freed space and chose Retry: the answer covers it too.
        if (first && m_holding && !m_stopped && m_rounds[device] > round) {
            m_handedBack.push_back({index, std::nullopt});
            m_answered.notify_all();
            return true;
        }
        State& state = m_full[device];
        // When holding is off or the run is stopped, the device is marked given up, and false
        // tells the caller to keep its own failure.
        if (!m_holding || m_stopped)
            state.givenUp = true;
        if (state.givenUp)
            return false;
        state.held.push_back({index, result.source, outputPath, result});
        ++m_heldCount;
    }
    // Asked outside the lock: the answer may come at once and take it again.
    if (first && ask)
        ask(device, folderOf(outputPath));
    return true;
}

void FullFileSystems::handBack(State& state, bool keepFailed, bool failOthers)
{
    for (Waiting& waiting : state.held) {
        Taken taken{waiting.index, std::nullopt};
        // giveUp keeps each failed result and reports unstarted sources as not started. stop keeps
        // failed results and gives unstarted ones no result. retry gives every source back with no
        // result, so it is converted again.
        if (keepFailed && waiting.failed)
            taken.result = std::move(waiting.failed);
        else if (failOthers)
            taken.result = notStarted(waiting.source, waiting.outputPath);
        m_handedBack.push_back(std::move(taken));
    }
    m_heldCount -= int(state.held.size());
    state.held.clear();
}

void FullFileSystems::retry(Device device)
{
    {
        const std::lock_guard<std::mutex> locked(m_lock);
        const auto full = m_full.find(device);
        if (full == m_full.end() || full->second.givenUp)
            return;
        handBack(full->second, false, false);
        m_full.erase(full);
        // The higher round lets a failure from a conversion admitted before this retry be handed
        // back instead of marking the device full again.
        ++m_rounds[device];
    }
    m_answered.notify_all();
}

void FullFileSystems::giveUp(Device device)
{
    {
        const std::lock_guard<std::mutex> locked(m_lock);
        const auto full = m_full.find(device);
        if (full == m_full.end() || full->second.givenUp)
            return;
        full->second.givenUp = true;
        handBack(full->second, true, true);
    }
    m_answered.notify_all();
}

void FullFileSystems::stop()
{
    {
        const std::lock_guard<std::mutex> locked(m_lock);
        m_stopped = true;
        for (auto& [device, state] : m_full)
            handBack(state, true, false);
    }
    m_answered.notify_all();
}

std::optional<FullFileSystems::Taken> FullFileSystems::next(const std::function<std::optional<int>()>& fresh)
{
    std::unique_lock<std::mutex> locked(m_lock);
    for (;;) {
        if (!m_handedBack.empty()) {
            Taken taken = std::move(m_handedBack.front());
            m_handedBack.pop_front();
            return taken;
        }
        if (const std::optional<int> index = fresh())
            return Taken{*index, std::nullopt};
        // With nothing handed back and no fresh index, it waits only while sources are held and
        // the run is not stopped; otherwise it returns nothing.
        if (m_heldCount == 0 || m_stopped)
            return std::nullopt;
        m_answered.wait(locked);
    }
}

QString FullFileSystems::notStartedReason(const QString& outputPath)
{
    return QCoreApplication::translate("ConversionReasons", "Not started: the file system of %1 is full.")
        .arg(folderOf(outputPath));
}

SourceResult FullFileSystems::notStarted(const QString& source, const QString& outputPath)
{
    SourceResult result;
    result.source = source;
    result.reason = notStartedReason(outputPath);
    result.fileSystemFull = true;
    return result;
}
