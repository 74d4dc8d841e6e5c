#include "FakeBus.h"
#include "SilentBus.h"
#include "StopScene.h"
#include "XServer.h"

#include <QtTest>
#include <csignal>
#include <sys/resource.h>

// However Clipwend is stopped, nothing of its work is left behind: no converter, no hidden
// temporary output, no report. And however many jobs are asked for, a run ends with a line for
// every source. The built program throughout, the window in an X server of its own, the fake
// converter where an encode must last until the stop.
class TestStops : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void commandLineStop_data();
    void commandLineStop();
    void windowStop_data();
    void windowStop();
    void jobsBeyondTheFileLimit_data();
    void jobsBeyondTheFileLimit();
    void noThreadForAnyJob();

private:
    QString m_clip;
    QTemporaryDir m_clips;
};

void TestStops::initTestCase()
{
    m_clip = m_clips.filePath(QStringLiteral("clip.avi"));
    QVERIFY(VideoFixtures::makeAvi(m_clip));
}

void TestStops::commandLineStop_data()
{
    QTest::addColumn<int>("signalNumber");
    // Without a pidfd every converter has the same handle (-1): the one that ended first must not
    // take the other off the run's stop list.
    QTest::addColumn<bool>("withoutPidfd");
    QTest::newRow("SIGTERM") << SIGTERM << false;
    QTest::newRow("SIGHUP, a closed terminal") << SIGHUP << false;
    QTest::newRow("SIGINT, Ctrl+C") << SIGINT << false;
    QTest::newRow("SIGQUIT") << SIGQUIT << false;
    QTest::newRow("SIGTERM without pidfd") << SIGTERM << true;
}

void TestStops::commandLineStop()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, withoutPidfd);
    StopScene scene;
    const QString quick = scene.source(QStringLiteral("quick.avi"));
    const QString slow = scene.source(QStringLiteral("slow.avi"));
    scene.makeQuick(quick);
    scene.makeEndless(slow);
    // The converter finishes its file properly on the stop, as the real one does: still no MP4.
    const QByteArray older = scene.placeOlderMp4(QStringLiteral("slow.mp4"));

    QProcess program;
    program.setProcessEnvironment(scene.environment());
    const QStringList arguments{QStringLiteral("--convert"),
                                QStringLiteral("--jobs"),
                                QStringLiteral("2"),
                                QStringLiteral("--output-folder"),
                                scene.outputFolder(),
                                quick,
                                slow};
    if (withoutPidfd)
        program.start(QStringLiteral(WITHOUT_PIDFD_PATH), QStringList{StopScene::binary()} + arguments);
    else
        program.start(StopScene::binary(), arguments);
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(scene.encodeIsWriting(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(scene.outputFolder() + QStringLiteral("/quick.mp4")), 60000);
    ::kill(pid_t(program.processId()), signalNumber);
    // Well before the endless encode's converter gives up by itself (120 s).
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 130);
    const QString lines = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(
        lines.contains(QStringLiteral("stopped\t") + slow + QStringLiteral("\t-\tThe run was stopped before it was converted.")),
        qPrintable(lines));
    QCOMPARE(scene.runningConverters(), QList<qint64>());
    QCOMPARE(scene.leftovers(), (QStringList{QStringLiteral("quick.mp4"), QStringLiteral("slow.mp4")}));
    QCOMPARE(scene.outputBytes(QStringLiteral("slow.mp4")), older);
}

void TestStops::windowStop_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("exitCode");
    // Without a pidfd the window's end, not the worker, collects a converter that ended on the
    // stop more often than not, while another converter still finishes its file.
    QTest::addColumn<bool>("withoutPidfd");
    QTest::newRow("SIGTERM") << QStringLiteral("signal") << 128 + SIGTERM << false;
    QTest::newRow("SIGHUP, a logout") << QStringLiteral("signal") << 128 + SIGHUP << false;
    QTest::newRow("SIGINT, Ctrl+C in its terminal") << QStringLiteral("signal") << 128 + SIGINT << false;
    QTest::newRow("window closed") << QStringLiteral("close") << 0 << false;
    QTest::newRow("window closed with the stop question open") << QStringLiteral("question-close") << 0 << false;
    // Qt's own status for a lost display.
    QTest::newRow("X server gone") << QStringLiteral("end-server") << 1 << false;
    QTest::newRow("X connection killed") << QStringLiteral("kill-client") << 1 << false;
    QTest::newRow("X server gone with short files converting") << QStringLiteral("end-server-busy") << 1 << false;
    QTest::newRow("SIGTERM without pidfd") << QStringLiteral("signal") << 128 + SIGTERM << true;
    QTest::newRow("SIGHUP without pidfd") << QStringLiteral("signal") << 128 + SIGHUP << true;
    QTest::newRow("SIGINT without pidfd") << QStringLiteral("signal") << 128 + SIGINT << true;
    QTest::newRow("window closed without pidfd") << QStringLiteral("close") << 0 << true;
    QTest::newRow("X server gone without pidfd") << QStringLiteral("end-server") << 1 << true;
}

void TestStops::windowStop()
{
    QFETCH(QString, how);
    QFETCH(int, exitCode);
    QFETCH(bool, withoutPidfd);
    QString why;
    if (!StopScene::canRunWindows(&why))
        QSKIP(qPrintable(why));
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const int signalNumber = tag.startsWith(QLatin1String("SIGTERM")) ? SIGTERM
        : tag.startsWith(QLatin1String("SIGHUP"))                     ? SIGHUP
                                                                      : SIGINT;

    StopScene scene;
    XServer server;
    QVERIFY2(server.start(), "Xvfb did not start");
    // Two files at once, whose converters finish their files properly on the stop, as the real
    // one does, the second more slowly: still no new MP4, and the older ones stay as they were.
    const QString slow = scene.source(QStringLiteral("slow.avi"));
    const QString slower = scene.source(QStringLiteral("slower.avi"));
    scene.makeEndless(slow);
    scene.makeEndless(slower, 700);
    const QByteArray older = scene.placeOlderMp4(QStringLiteral("slow.mp4"));
    QCOMPARE(scene.placeOlderMp4(QStringLiteral("slower.mp4")), older);
    // A busy run: workers take up short files one after another as the display goes.
    const bool busy = how == QLatin1String("end-server-busy");
    QStringList opened{slow, slower};
    if (busy) {
        for (int i = 0; i < 24; ++i)
            StopScene::makeShort(scene.source(QStringLiteral("clip%1.avi").arg(i, 2, 10, QLatin1Char('0'))));
        opened = QStringList{scene.path(QStringLiteral("sources"))};
    }
    scene.writeWindowSettings(2);
    // A frozen system bus: asking it to keep the system awake must hold neither the run nor a stop.
    const SilentBus bus(scene.path(QStringLiteral("system-bus")));
    QVERIFY(bus.listening());

    // `clipwend FILE` lists the file; "Start Converting" starts its encode.
    QProcess program;
    QProcessEnvironment environment = scene.environment();
    environment.insert(QStringLiteral("DISPLAY"), server.display());
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromLocal8Bit(bus.address()));
    // A session bus that answers the authentication and never a message, as a sandbox's proxy in
    // front of a frozen bus does: it must not keep the window from opening.
    const FakeBus sessionBus(FakeBus::Transport::Path, FakeBus::Behaviour::SilentAfterAuth,
                             scene.path(QStringLiteral("session-bus")));
    QVERIFY(sessionBus.listening());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(sessionBus.address()));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A start that ends at once without a window ("could not connect to display", as a server
    // that resets between clients caused before it ran with -noreset) is tried again.
    QString window;
    for (int start = 0; start < 3 && window.isEmpty(); ++start) {
        if (withoutPidfd)
            program.start(QStringLiteral(WITHOUT_PIDFD_PATH), QStringList{StopScene::binary()} + opened);
        else
            program.start(StopScene::binary(), opened);
        QVERIFY(program.waitForStarted());
        (void)QTest::qWaitFor(
            [&] {
                window = server.findWindow(QStringLiteral("^Clipwend$"));
                return !window.isEmpty() || program.state() == QProcess::NotRunning;
            },
            60000);
        if (window.isEmpty() && program.state() != QProcess::NotRunning)
            break;
        if (window.isEmpty())
            QTest::qWait(1000);
    }
    QVERIFY2(!window.isEmpty(), "the window did not appear");
    // A click that reaches a window still settling in is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        server.clickAt(window, 268, 542);
        if (QTest::qWaitFor([&] { return scene.encodeIsWriting(); }, 10000))
            break;
    }
    QVERIFY(scene.encodeIsWriting());
    if (busy)
        QTRY_VERIFY_WITH_TIMEOUT(scene.convertedShortFiles().size() >= 3, 60000);
    else // the temporary output is made before the converter starts, which then records itself
        QTRY_COMPARE_WITH_TIMEOUT(scene.runningConverters().size(), 2, 30000);

    if (how == QLatin1String("signal"))
        ::kill(pid_t(program.processId()), signalNumber);
    else if (how == QLatin1String("close"))
        QVERIFY(server.askToClose(window));
    else if (how == QLatin1String("question-close")) {
        // Stop Converting asks; its box has the window's title, so two windows then bear it.
        server.clickAt(window, 268, 542);
        QTRY_VERIFY_WITH_TIMEOUT(server.findWindow(QStringLiteral("^Clipwend$")).isEmpty(), 30000);
        QVERIFY(server.askToClose(window));
    } else if (how.startsWith(QLatin1String("end-server")))
        server.end();
    else
        QVERIFY(server.killClientOf(window));

    QVERIFY(program.state() == QProcess::NotRunning || program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    QCOMPARE(scene.runningConverters(), QList<qint64>());
    // The short files converted before the end are whole; nothing else is new.
    const QStringList converted = scene.convertedShortFiles();
    for (const QString& name : converted)
        QCOMPARE(scene.outputBytes(name), StopScene::completeFakeMp4());
    QStringList leftovers = scene.leftovers();
    for (const QString& name : converted)
        leftovers.removeOne(name);
    QCOMPARE(leftovers, (QStringList{QStringLiteral("slow.mp4"), QStringLiteral("slower.mp4")}));
    QCOMPARE(scene.outputBytes(QStringLiteral("slow.mp4")), older);
    QCOMPARE(scene.outputBytes(QStringLiteral("slower.mp4")), older);
}

void TestStops::jobsBeyondTheFileLimit_data()
{
    QTest::addColumn<int>("openFiles");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("sources");
    QTest::addColumn<bool>("realConverter");
    QTest::addColumn<bool>("converts"); // false: not even one job fits
    QTest::newRow("20 open files, 6 jobs") << 20 << 6 << 6 << true << true;
    QTest::newRow("1024 open files, 300 jobs") << 1024 << 300 << 300 << false << true;
    QTest::newRow("too few open files for one job") << 12 << 2 << 3 << false << false;
}

void TestStops::jobsBeyondTheFileLimit()
{
    QFETCH(int, openFiles);
    QFETCH(int, jobs);
    QFETCH(int, sources);
    QFETCH(bool, realConverter);
    QFETCH(bool, converts);
    rlimit limit{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
    if (limit.rlim_max != RLIM_INFINITY && rlim_t(openFiles) > limit.rlim_max)
        QSKIP("the hard limit on open files is below the case");

    StopScene scene;
    QStringList names;
    for (int i = 0; i < sources; ++i) {
        names << scene.source(QStringLiteral("clip%1.avi").arg(i, 3, 10, QLatin1Char('0')));
        if (realConverter)
            QVERIFY(QFile::copy(m_clip, names.last()));
        else
            scene.makeQuick(names.last());
    }
    const StopScene::Run run = scene.convertLimited(
        QStringLiteral("ulimit -n %1").arg(openFiles),
        QStringList{QStringLiteral("--jobs"), QString::number(jobs), QStringLiteral("--output-folder"), scene.outputFolder()}
            + names,
        realConverter ? QStringLiteral("/usr/bin/ffmpeg") : VideoFixtures::fakeConverter());
    QVERIFY2(run.status >= 0, "the run did not end by itself");
    QCOMPARE(run.lines.size(), sources);
    if (converts) {
        QVERIFY2(run.status == 0, qPrintable(run.errors));
        for (const QString& line : run.lines)
            QVERIFY2(line.startsWith(QStringLiteral("converted\t")), qPrintable(line));
        QVERIFY2(run.errors.contains(
                     QStringLiteral(" jobs fit in the limit of %1 open files (ulimit -n); converting with ").arg(openFiles)),
                 qPrintable(run.errors));
        QCOMPARE(scene.leftovers().size(), sources);
    } else {
        QCOMPARE(run.status, 1);
        for (const QString& line : run.lines)
            QVERIFY2(
                line.endsWith(
                    QStringLiteral("\t-\tThe limit of %1 open files (ulimit -n) leaves no room to convert it.").arg(openFiles)),
                qPrintable(line));
        QCOMPARE(scene.leftovers(), QStringList());
    }
    QCOMPARE(scene.runningConverters(), QList<qint64>());
}

void TestStops::noThreadForAnyJob()
{
#if defined(__SANITIZE_ADDRESS__)
    // The limit on address space this needs leaves AddressSanitizer no room for its shadow memory.
    QSKIP("the program cannot start under AddressSanitizer with its address space limited");
#endif
    // Each new thread asks for a stack larger than the whole address space allowed, so the system
    // refuses every worker; the program's own thread is the one it started with.
    StopScene scene;
    const QString a = scene.source(QStringLiteral("a.avi"));
    const QString b = scene.source(QStringLiteral("b.avi"));
    scene.makeQuick(a);
    scene.makeQuick(b);
    const StopScene::Run run = scene.convertLimited(
        QStringLiteral("ulimit -s 2097152 && ulimit -v 1500000"),
        {QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--output-folder"), scene.outputFolder(), a, b},
        VideoFixtures::fakeConverter());
    QCOMPARE(run.status, 1);
    const QString reason =
        QStringLiteral("\t-\tNo thread could be started to convert it (the limit of processes or memory is reached).");
    QCOMPARE(run.lines, (QStringList{QStringLiteral("failed\t") + a + reason, QStringLiteral("failed\t") + b + reason}));
    QCOMPARE(scene.leftovers(), QStringList());
}

QTEST_GUILESS_MAIN(TestStops)
#include "test_stops.moc"
