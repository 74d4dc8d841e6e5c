#pragma once

#include "convert/AviHeader.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

// The length each source of a run declares in its AVI headers, read on a thread of its own as
// the run begins. A run's time left then reckons with every source from the start, instead of
// taking the sources not probed yet for as long as the ones done so far: two short clips before
// two long ones made it promise a fifth of the time the run took.
class DeclaredLengths {
public:
    explicit DeclaredLengths(QStringList sources);
    // Waits for the reading: it reads only small headers and stops at a stop.
    ~DeclaredLengths();
    DeclaredLengths(const DeclaredLengths&) = delete;
    DeclaredLengths& operator=(const DeclaredLengths&) = delete;

    // Starts reading the sources in order; it ends early once stopRequested() says so.
    void start(std::function<bool()> stopRequested);
    // Waits until the reading has ended.
    void wait();

    // The declared lengths of the sources from index first to the last, as far as they are read.
    struct Sum {
        qint64 microseconds = 0;
        int sources = 0; // how many declare a length
    };
    // Safe from any thread while the reading goes on.
    Sum from(int first) const;
    // The declared length of one source; nothing when it is not read yet or declares none.
    std::optional<qint64> of(int index) const;

    // What the file at path declares, without moving its access time where the system allows,
    // since a converted file's MP4 takes over the source's times. Nothing for a file that is no
    // AVI, declares no length, is not a regular file or cannot be read.
    static std::optional<qint64> read(const QString& path);
    // Everything the file's AVI headers declare, read the same way; nothing for a file that is not
    // a regular file or cannot be opened, and an empty declaration for one that is no AVI.
    static std::optional<AviHeader::Declaration> readDeclaration(const QString& path);

private:
    void readAll(const std::function<bool()>& stopRequested);

    const QStringList m_sources;
    // Written by the reading thread only, each entry before m_read passes it.
    std::vector<std::optional<qint64>> m_lengths;
    std::atomic<int> m_read{0};
    std::unique_ptr<QThread> m_thread;
};
