/*
 * Reads this process's peak resident memory from the Linux status file, giving -1 when the file or
 * line is missing.
 */
#include "PeakMemory.h"

#include <QByteArray>
#include <QFile>

long peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:   1234 kB" yields 1234, with the label, padding and unit cut off.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}
