#pragma once

#include <QString>

// How many jobs a run of conversions can hold at once. Every job keeps several files open;
// a job that met the open-file limit halfway would abort the whole program inside Qt's event loop
// (a thread's event loop needs a descriptor of its own), so the jobs are cut to what the limit
// leaves room for before any starts.
namespace JobLimits {

// Descriptors one job may hold at its busiest: seven while its encode runs (the source, the
// temporary output and its folder, the converter's report and progress, its pidfd, its thread's
// event loop), and two to spare.
constexpr int kDescriptorsPerJob = 9;
// Descriptors the main thread keeps free for its own work while the jobs run (reading progress,
// writing the report).
constexpr int kDescriptorsInReserve = 4;

struct Fit {
    int jobs = 0;         // what fits, at most the jobs asked for; 0 when not even one does
    qint64 openLimit = 0; // the soft limit on open files the count came from
};

// The jobs that fit, of those asked for, given the files this process has open now.
Fit jobsThatFit(int wanted);
// The same for a given limit and a count of open files.
Fit jobsThatFit(int wanted, qint64 openLimit, int openNow);

// "Only 3 of the 6 jobs fit in the limit of 40 open files (ulimit -n); converting with 3."
QString cutMessage(int wanted, const Fit& fit);
// The reason given for every source when not even one job fits.
QString noJobReason(const Fit& fit);
// The reason given for every source when no worker thread could be started.
QString noThreadReason();

} // namespace JobLimits
