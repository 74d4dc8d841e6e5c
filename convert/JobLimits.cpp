#include "convert/JobLimits.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <sys/resource.h>

namespace JobLimits {
namespace {

// The descriptors open now below the limit: only those take room a new one could have, since the
// limit bounds the number a new descriptor gets (one inherited as 255 under a limit of 20 takes
// none). The listing's own descriptor is among them, and gone again when it is counted.
int openDescriptorsBelow(qint64 limit)
{
    int count = 0;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (name.toLongLong() < limit)
            ++count;
    return count;
}

} // namespace

Fit jobsThatFit(int wanted)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return {wanted, 0};
    return jobsThatFit(wanted, qint64(limit.rlim_cur), openDescriptorsBelow(qint64(limit.rlim_cur)));
}

Fit jobsThatFit(int wanted, qint64 openLimit, int openNow)
{
    const qint64 room = (openLimit - openNow - kDescriptorsInReserve) / kDescriptorsPerJob;
    return {int(std::clamp<qint64>(room, 0, wanted)), openLimit};
}

QString cutMessage(int wanted, const Fit& fit)
{
    return QCoreApplication::translate(
               "JobLimits", "Only %1 of the %2 jobs fit in the limit of %3 open files (ulimit -n); converting with %1.")
        .arg(fit.jobs)
        .arg(wanted)
        .arg(fit.openLimit);
}

QString noJobReason(const Fit& fit)
{
    return QCoreApplication::translate("JobLimits", "The limit of %1 open files (ulimit -n) leaves no room to convert it.")
        .arg(fit.openLimit);
}

QString noThreadReason()
{
    return QCoreApplication::translate("JobLimits",
                                       "No thread could be started to convert it (the limit of processes or memory is reached).");
}

} // namespace JobLimits
