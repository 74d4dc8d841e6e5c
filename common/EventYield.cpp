/*
 * Lets the window's event loop run, either at once or, for long loops, at most once every 10 ms.
 */
#include "common/EventYield.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace EventYield {

void processEvents() { QCoreApplication::processEvents(); }

} // namespace EventYield

namespace EventYield {

void processEventsCoalesced()
{
    static QElapsedTimer sinceLastPass;
    // On the first call the timer is invalid, so a pass always runs.
    if (sinceLastPass.isValid() && sinceLastPass.elapsed() < 10)
        return;
    EventYield::processEvents();
    sinceLastPass.start();
}

} // namespace EventYield
