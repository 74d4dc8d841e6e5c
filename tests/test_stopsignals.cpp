#include "common/StopSignals.h"
#include "common/UniqueFd.h"

#include <QTemporaryFile>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// The one way stop signals reach the window and the command line, in this process: a signal
// waits until the event loop hands it on, a signal ignored at the start stays ignored, the old
// handling comes back, and a handler that cannot be set up is said on standard error.
class TestStopSignals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signalReachesTheEventLoop_data();
    void signalReachesTheEventLoop();
    void secondSignalBeforeTheLoopAddsNothing();
    void ignoredSignalStaysIgnored();
    void oldHandlingComesBack();
    void failureToSetUpIsSaid();
};

namespace {

extern "C" void ownHandler(int) {}

void (*handlerOf(int signalNumber))(int)
{
    struct sigaction now {};
    ::sigaction(signalNumber, nullptr, &now);
    return now.sa_handler;
}

// Standard error into a file while it lives; what came is read with written().
class CapturedStandardError {
public:
    CapturedStandardError() : m_saved(::dup(STDERR_FILENO))
    {
        if (m_file.open())
            ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStandardError() { ::dup2(m_saved.get(), STDERR_FILENO); }
    QString written()
    {
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    QTemporaryFile m_file;
    UniqueFd m_saved;
};

} // namespace

void TestStopSignals::signalReachesTheEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGQUIT") << SIGQUIT;
}

void TestStopSignals::signalReachesTheEventLoop()
{
    QFETCH(int, signalNumber);
    // A shell starts background jobs with SIGINT and SIGQUIT ignored; the stop is taken only
    // from a signal that was not.
    const auto wasHandled = ::signal(signalNumber, SIG_DFL);
    QList<int> stops;
    const StopSignals stopSignals([&](int number) { stops.append(number); });
    QVERIFY(!stopSignals.pending());
    QCOMPARE(::raise(signalNumber), 0);
    // Until the event loop runs, the stop waits, and a long walk can see it.
    QVERIFY(stopSignals.pending());
    QVERIFY(stops.isEmpty());
    QTRY_COMPARE(stops, QList<int>{signalNumber});
    QVERIFY(!stopSignals.pending());
    ::signal(signalNumber, wasHandled);
}

void TestStopSignals::secondSignalBeforeTheLoopAddsNothing()
{
    // The window ends with the status of the signal that stopped it, not of one that followed.
    ::signal(SIGHUP, SIG_DFL);
    QList<int> stops;
    const StopSignals stopSignals([&](int number) { stops.append(number); });
    QCOMPARE(::raise(SIGTERM), 0);
    QCOMPARE(::raise(SIGHUP), 0);
    QTRY_COMPARE(stops, QList<int>{SIGTERM});
    QCoreApplication::processEvents();
    QCOMPARE(stops, QList<int>{SIGTERM});
    // Once taken, the next stop is handed on again.
    QCOMPARE(::raise(SIGHUP), 0);
    QTRY_COMPARE(stops, (QList<int>{SIGTERM, SIGHUP}));
}

void TestStopSignals::ignoredSignalStaysIgnored()
{
    ::signal(SIGHUP, SIG_IGN); // as under nohup
    int stops = 0;
    {
        const StopSignals stopSignals([&](int) { ++stops; });
        QVERIFY(handlerOf(SIGHUP) == SIG_IGN);
        QCOMPARE(::raise(SIGHUP), 0);
        QVERIFY(!stopSignals.pending());
        QCoreApplication::processEvents();
    }
    QCOMPARE(stops, 0);
    QVERIFY(handlerOf(SIGHUP) == SIG_IGN);
    ::signal(SIGHUP, SIG_DFL);
}

void TestStopSignals::oldHandlingComesBack()
{
    ::signal(SIGTERM, ownHandler);
    const auto interruptHandler = handlerOf(SIGINT);
    {
        const StopSignals stopSignals([](int) {});
        QVERIFY(handlerOf(SIGTERM) != ownHandler);
    }
    QVERIFY(handlerOf(SIGTERM) == ownHandler);
    QVERIFY(handlerOf(SIGINT) == interruptHandler);
    ::signal(SIGTERM, SIG_DFL);
}

void TestStopSignals::failureToSetUpIsSaid()
{
    // No descriptor left for the pipe: the program runs on, says why a stop will leave things
    // behind, and the signals keep their handling.
    ::signal(SIGTERM, ownHandler);
    CapturedStandardError captured;
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const int lowestFree = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    QVERIFY(lowestFree >= 0);
    ::close(lowestFree);
    rlimit none = limit;
    none.rlim_cur = rlim_t(lowestFree);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &none), 0);
    {
        const StopSignals stopSignals([](int) {});
        ::setrlimit(RLIMIT_NOFILE, &limit);
        QVERIFY(handlerOf(SIGTERM) == ownHandler);
        QVERIFY(!stopSignals.pending());
    }
    ::signal(SIGTERM, SIG_DFL);
    QCOMPARE(captured.written(),
             QStringLiteral("clipwend: SIGTERM, SIGHUP, SIGINT and SIGQUIT cannot be caught (%1); stopped that way, Clipwend "
                            "leaves its converters running and their unfinished files behind.\n")
                 .arg(QString::fromLocal8Bit(std::strerror(EMFILE))));
}

QTEST_GUILESS_MAIN(TestStopSignals)
#include "test_stopsignals.moc"
