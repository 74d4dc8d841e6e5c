/*
 * Runs an event-loop pass only when 10 ms have passed since the last one; the first call always
 * runs one, because the timer starts invalid.
 */
#include "filelist/EventYield.h"

#include "common/MainPaths.h"

#include <QElapsedTimer>

namespace FileListEvents {

void CoalescedDoEvents()
{
    static QElapsedTimer sinceLastPass;
    if (sinceLastPass.isValid() && sinceLastPass.elapsed() < 10)
        return;
    Main::DoEvents();
    sinceLastPass.start();
}

} // namespace FileListEvents
