/*
 * Tests how converter processes are started, waited for and stopped. Start failures come back at
 * once with their error number, and exit codes and crash signals are returned. The child's
 * standard input and output go to /dev/null, a stop reaches only the converters of its own
 * RunningConverters set, and a converter whose ChildProcess goes away keeps running. Stopping
 * still works once the system refuses pidfds, and the final shutdown refuses new children and
 * deletes unfinished files. The fake converter blocks until a release file appears in m_dir, which
 * is how each test holds a converter running. QtTest runs the slots in the order they are
 * declared, so the last two must stay last.
 */
#include "RefusedPidfd.h"
#include "VideoFixtures.h"
#include "convert/ChildProcess.h"
#include "convert/CommandRunner.h"
#include "convert/ConverterWait.h"
#include "convert/UnfinishedFiles.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

class TestRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startFailureReturnsAtOnce_data();
    void startFailureReturnsAtOnce();
    void exitCodeIsReturned_data();
    void exitCodeIsReturned();
    void childSeesNullInputAndOutput();
    void stopReachesOnlyItsOwnRunsConverters();
    void abandonedProcessKeepsRunning();
    // Late: from it on, the system gives no pidfd.
    void stopReachesEveryConverterWithoutPidfd();
    // Last: it begins the program's last moments, after which nothing starts.
    void nothingOutlivesTheLastMoments();

private:
    // How the converter ends on a stop: by the signal, or by itself as the real one does.
    static bool endedByStop(int exitCode) { return exitCode == 255 || exitCode == 128 + SIGTERM; }
    // One directory serves every slot, so each slot uses its own file names (release-other-run,
    // release-abandoned, …) and no flag left by one test frees another's converter.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

void TestRunner::startFailureReturnsAtOnce_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("error");
    QTest::newRow("missing program") << path(QStringLiteral("no-such-program")) << int(ENOENT);
    // plain.txt is written by the test function before the run: the file exists, but the row
    // expects EACCES because it cannot be executed.
    QTest::newRow("not executable") << path(QStringLiteral("plain.txt")) << int(EACCES);
    QTest::newRow("empty name") << QString() << int(ENOENT);
}

void TestRunner::startFailureReturnsAtOnce()
{
    QFETCH(QString, program);
    QFETCH(int, error);
    VideoFixtures::writeInstructions(path(QStringLiteral("plain.txt")), {QStringLiteral("report=x")});

    ConverterExit exit;
    // The return value is a fixed base plus the error number: for ENOENT (2) it is -2147221504 + 2
    // = -2147221502. The same error number is also stored in exit.code.
    QCOMPARE(ConverterProcess::runToEnd({{program}, -1, -1, -1, &exit}), -2147221504 + error);
    QCOMPARE(exit.kind, ConverterExit::NotStarted);
    QCOMPARE(exit.code, error);
}

void TestRunner::exitCodeIsReturned_data()
{
    QTest::addColumn<QStringList>("instructions");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("success") << QStringList{QStringLiteral("probe-exit=0")} << 0;
    QTest::newRow("failure") << QStringList{QStringLiteral("probe-exit=3")} << 3;
    // A death by signal is reported as 128 plus the signal number, so SIGSEGV (11) gives 139.
    QTest::newRow("crash") << QStringList{QStringLiteral("crash=probe")} << 128 + SIGSEGV;
}

void TestRunner::exitCodeIsReturned()
{
    QFETCH(QStringList, instructions);
    QFETCH(int, exitCode);
    const QString source = path(QStringLiteral("source"));
    VideoFixtures::writeInstructions(source, instructions);
    QCOMPARE(ConverterProcess::runToEnd({{VideoFixtures::fakeConverter(), QStringLiteral("-i"), source}}), exitCode);
}

void TestRunner::childSeesNullInputAndOutput()
{
    const QString source = path(QStringLiteral("fds"));
    const QString report = path(QStringLiteral("report.txt"));
    VideoFixtures::writeInstructions(source, {QStringLiteral("describe-fds=1")});
    // O_CLOEXEC keeps the descriptor from reaching children by default. The runner receives it
    // explicitly as the second field, and the fake converter writes into it where its own stdin
    // and stdout point.
    const int fd = ::open(report.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    ConverterProcess::runToEnd({{VideoFixtures::fakeConverter(), QStringLiteral("-i"), source}, fd});
    ::close(fd);
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("stdin=/dev/null\nstdout=/dev/null\n"));
}

void TestRunner::stopReachesOnlyItsOwnRunsConverters()
{
    // Two runs, as two windows of one user have, each with a converter that waits to be let go.
    const QString release = path(QStringLiteral("release-other-run"));
    const QString source = path(QStringLiteral("waiting"));
    VideoFixtures::writeInstructions(source, {QStringLiteral("wait-for=") + release, QStringLiteral("probe-exit=0")});
    const QStringList arguments{VideoFixtures::fakeConverter(), QStringLiteral("-i"), source};
    RunningConverters stopped;
    RunningConverters other;
    std::atomic<int> stoppedCode{-1};
    std::atomic<int> otherCode{-1};
    // Each thread registers its converter in its own set. The lambdas capture by reference, so
    // both threads must be waited for before this scope ends.
    std::unique_ptr<QThread> first(QThread::create([&] { stoppedCode = ConverterProcess::runToEnd({arguments}, &stopped); }));
    std::unique_ptr<QThread> second(QThread::create([&] { otherCode = ConverterProcess::runToEnd({arguments}, &other); }));
    first->start();
    second->start();
    // Gives both threads time to launch their converters, so that the stop meets a running process
    // and not an empty set.
    QTest::qWait(300);
    stopped.stopAll();
    QVERIFY(first->wait(20000));
    QVERIFY2(endedByStop(stoppedCode), qPrintable(QString::number(stoppedCode)));
    // The other run's converter is still blocked on its release file, so a stop that reached it
    // would have finished this thread.
    QVERIFY(!second->isFinished());
    // A converter its run starts after the stop is ended too, before it does any work.
    QVERIFY(endedByStop(ConverterProcess::runToEnd({arguments}, &stopped)));

    // Creating the file releases the other run's converter, which then exits with probe-exit's 0.
    QFile(release).open(QIODevice::WriteOnly);
    QVERIFY(second->wait(20000));
    QCOMPARE(int(otherCode), 0);
}

void TestRunner::abandonedProcessKeepsRunning()
{
    // A converter still running when its waiter goes away (the window closed) finishes on its own.
    const QString release = path(QStringLiteral("release-abandoned"));
    const QString source = path(QStringLiteral("abandoned"));
    const QString output = path(QStringLiteral("abandoned.mp4"));
    VideoFixtures::writeInstructions(source, {QStringLiteral("wait-for=") + release, QStringLiteral("encode-write=1")});
    {
        ChildProcess child;
        // start returns 0 on success and an error number otherwise (ECANCELED further down).
        QCOMPARE(child.start({VideoFixtures::fakeConverter(), QStringLiteral("-i"), source, QStringLiteral("-y"), output}), 0);
        QVERIFY(!child.hasEnded());
    }
    // The ChildProcess was destroyed while its converter still waited. The output appearing after
    // the release shows the destructor left the process alive.
    QFile(release).open(QIODevice::WriteOnly);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 20000);
}

void TestRunner::stopReachesEveryConverterWithoutPidfd()
{
    // Once installed, the filter stays for the rest of the process, which is why this slot runs
    // late.
    if (!refusePidfdForGood())
        QSKIP("a seccomp filter cannot be installed here");
    const QString pids = path(QStringLiteral("pids"));
    // The fake converter appends one line per started process to this file, and started() counts
    // the lines.
    qputenv("FAKE_FFMPEG_PIDS", QFile::encodeName(pids));
    const auto started = [&] {
        QFile file(pids);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    {
        // What runs is the fallback: a converter started now has no pidfd.
        ChildProcess child;
        QCOMPARE(child.start({VideoFixtures::fakeConverter(), QStringLiteral("-i"), path(QStringLiteral("none"))}), 0);
        // A handle of -1 confirms this converter got no pidfd.
        QCOMPARE(child.processHandle(), -1);
        child.waitToEnd();
    }

    // One run with two converters: one ends by itself, and the stop must still reach the other.
    const QString releaseFirst = path(QStringLiteral("release-first"));
    const QString releaseSecond = path(QStringLiteral("release-second"));
    const QString first = path(QStringLiteral("first"));
    const QString second = path(QStringLiteral("second"));
    VideoFixtures::writeInstructions(first, {QStringLiteral("wait-for=") + releaseFirst, QStringLiteral("probe-exit=0")});
    VideoFixtures::writeInstructions(second, {QStringLiteral("wait-for=") + releaseSecond, QStringLiteral("probe-exit=0")});
    RunningConverters run;
    std::atomic<int> firstCode{-1};
    std::atomic<int> secondCode{-1};
    std::unique_ptr<QThread> firstWorker(QThread::create([&] {
        firstCode = ConverterProcess::runToEnd({{VideoFixtures::fakeConverter(), QStringLiteral("-i"), first}}, &run);
    }));
    std::unique_ptr<QThread> secondWorker(QThread::create([&] {
        secondCode = ConverterProcess::runToEnd({{VideoFixtures::fakeConverter(), QStringLiteral("-i"), second}}, &run);
    }));
    firstWorker->start();
    secondWorker->start();
    // Three lines: the converter started above plus the two held ones, so both workers are running
    // before the release.
    QTRY_COMPARE_WITH_TIMEOUT(started(), 3, 20000);
    QFile(releaseFirst).open(QIODevice::WriteOnly);
    QVERIFY(firstWorker->wait(20000));
    QCOMPARE(int(firstCode), 0);

    // The first converter has already ended, so without pidfds the stop must still find the second
    // among the run's entries.
    run.stopAll();
    const bool stopped = secondWorker->wait(20000);
    // Let it go either way, so that a failure leaves no thread behind.
    QFile(releaseSecond).open(QIODevice::WriteOnly);
    QVERIFY(secondWorker->wait(20000));
    // Cleared before the checks, because a failing QVERIFY2 returns at once and would leave the
    // variable set.
    qunsetenv("FAKE_FFMPEG_PIDS");
    QVERIFY2(stopped, "the stop did not reach the converter still running");
    QVERIFY2(endedByStop(secondCode), qPrintable(QString::number(secondCode)));
}

void TestRunner::nothingOutlivesTheLastMoments()
{
    // A worker that reaches its converter or its file just as the program ends gets neither.
    ChildProcess::stopAllAndWait(1000);
    // After stopAllAndWait, any new start is refused with ECANCELED instead of launching.
    ChildProcess late;
    QCOMPARE(late.start({VideoFixtures::fakeConverter(), QStringLiteral("-i"), path(QStringLiteral("x"))}), int(ECANCELED));
    UnfinishedFiles::removeAll();
    const QString file = path(QStringLiteral("made-too-late.mp4.part"));
    QVERIFY(QFile(file).open(QIODevice::WriteOnly));
    // After removeAll, a file added later is deleted at once, as the next check shows.
    UnfinishedFiles::add(QFile::encodeName(file));
    QVERIFY(!QFile::exists(file));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestRunner)
#include "test_runner.moc"
