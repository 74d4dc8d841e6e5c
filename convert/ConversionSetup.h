#pragma once

#include "convert/SourceFiles.h"

#include <QMutex>
#include <QString>
#include <atomic>

// What every source of one run shares: the converter, the work folder for the converter's
// reports, and the run's sources, which no result may replace. A run fills it once before its
// first source; several workers may then share it.
class ConversionSetup {
public:
    explicit ConversionSetup(QString converter = {}, QString workFolder = {})
        : converter(std::move(converter)), workFolder(std::move(workFolder))
    {}

    QString converter;  // empty when none was found
    QString workFolder; // empty when none could be prepared
    SourceFiles sources;
    // The encodes write their machine-readable progress for a caller that shows it.
    bool wantProgress = false;
    // A dry run writes nothing: the probe's report is kept in memory, and no work folder is made.
    bool reportsInMemory = false;
    bool hasReports() const { return reportsInMemory || !workFolder.isEmpty(); }

    // A report that cannot be created in the work folder is a failure of the run, not of the
    // source: it is shown the first time only, and the later sources are just told why. True when
    // this is the first such failure of the run. Safe from any thread.
    bool firstReportFailure();
    // The same for a converter that does not work (it cannot start, misses a library, is killed):
    // the run's failure, said once, not a fault of each video.
    bool firstConverterFailure();

    // A stop the run asked for (Stop Converting, a closed window, Ctrl+C), from any thread. The
    // converter of each source reads it: after it, no converter starts, and one that ends because
    // of it is not blamed; what it cut short is reported as stopped.
    void requestStop() { m_stopRequested = true; }
    bool stopRequested() const { return m_stopRequested; }

private:
    QMutex m_lock;
    bool m_reportFailed = false;
    bool m_converterFailed = false;
    std::atomic<bool> m_stopRequested{false};
};
