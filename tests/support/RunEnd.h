#pragma once

#include "app/ui/MainWindow.h"

#include <QtTest>

// The window's run starts and returns at once: a test that follows a run to its end waits for it
// here, with the window's events running. Long enough for any run of the tests; false when the
// run never ended.
inline bool waitForRunEnd(const MainWindow& form)
{
    return QTest::qWaitFor([&] { return !form.conversionRunning(); }, 120000);
}

// A click on "Start Converting", followed to the run's end.
#define CLICK_START_AND_WAIT(form)                                                                                               \
    do {                                                                                                                         \
        (form).runButton->click();                                                                                               \
        QVERIFY2(waitForRunEnd(form), "the run did not end");                                                                    \
    } while (false)
