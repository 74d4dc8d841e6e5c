/*
 * Each first-failure flag is swapped under one lock, so only one caller per run gets true.
 */
#include "convert/ConversionSetup.h"

#include <utility>

bool ConversionSetup::firstReportFailure()
{
    const QMutexLocker locker(&m_lock);
    return !std::exchange(m_reportFailed, true);
}

bool ConversionSetup::firstConverterFailure()
{
    const QMutexLocker locker(&m_lock);
    return !std::exchange(m_converterFailed, true);
}
