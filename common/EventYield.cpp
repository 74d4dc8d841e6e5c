#include "common/EventYield.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace Main {

void DoEvents() { QCoreApplication::processEvents(); }

} // namespace Main

namespace EventYield {

void CoalescedDoEvents()
{
    static QElapsedTimer sinceLastPass;
    if (sinceLastPass.isValid() && sinceLastPass.elapsed() < 10)
        return;
    Main::DoEvents();
    sinceLastPass.start();
}

} // namespace EventYield
