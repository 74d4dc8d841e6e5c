#include "VideoFixtures.h"
#include "convert/ChildProcess.h"
#include "convert/CommandRunner.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using VideoFixtures::RecordingBar;

namespace {

QStringList consecutiveCounters(const QString& prefix, int from, int to)
{
    QStringList texts;
    for (int i = from; i <= to; ++i)
        texts.append(prefix + QString::number(i));
    return texts;
}

} // namespace

class TestRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Shell32::SetTickMilliseconds(100); }
    void startFailureReturnsAtOnceWithTheBarUntouched_data();
    void startFailureReturnsAtOnceWithTheBarUntouched();
    void exitCodeIsReturned_data();
    void exitCodeIsReturned();
    void quickProcessShowsOneCounterThenProgressBar();
    void childSeesNullInputAndOutput();
    void counterAndCreepingValue_data();
    void counterAndCreepingValue();
    void windowEventsRunWhileWaiting();
    void abandonedProcessKeepsRunning();

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

void TestRunner::startFailureReturnsAtOnceWithTheBarUntouched_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("error");
    QTest::newRow("missing program") << path(QStringLiteral("no-such-program")) << int(ENOENT);
    QTest::newRow("not executable") << path(QStringLiteral("plain.txt")) << int(EACCES);
    QTest::newRow("empty name") << QString() << int(ENOENT);
}

void TestRunner::startFailureReturnsAtOnceWithTheBarUntouched()
{
    QFETCH(QString, program);
    QFETCH(int, error);
    VideoFixtures::WriteInstructions(path(QStringLiteral("plain.txt")), {QStringLiteral("report=x")});

    RecordingBar bar;
    QCOMPARE(Shell32::RunAndWait({{program}}, bar), -2147221504 + error);
    QCOMPARE(Shell32::RunAndWaitWithProgress({{program}}, &bar, QStringLiteral("base"), 10, 2), -2147221504 + error);
    QVERIFY(bar.texts.isEmpty());
    QVERIFY(bar.values.isEmpty());
}

void TestRunner::exitCodeIsReturned_data()
{
    QTest::addColumn<QStringList>("instructions");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("success") << QStringList{QStringLiteral("probe-exit=0")} << 0;
    QTest::newRow("failure") << QStringList{QStringLiteral("probe-exit=3")} << 3;
    QTest::newRow("crash") << QStringList{QStringLiteral("crash=probe")} << 128 + SIGSEGV;
}

void TestRunner::exitCodeIsReturned()
{
    QFETCH(QStringList, instructions);
    QFETCH(int, exitCode);
    const QString source = path(QStringLiteral("source"));
    VideoFixtures::WriteInstructions(source, instructions);

    RecordingBar bar;
    const QStringList args{VideoFixtures::FakeConverter(), QStringLiteral("-i"), source};
    QCOMPARE(Shell32::RunAndWait({args}, bar), exitCode);
    QCOMPARE(Shell32::RunAndWaitWithProgress({args}, &bar, QString(), 0, 1), exitCode);
}

void TestRunner::quickProcessShowsOneCounterThenProgressBar()
{
    const QString source = path(QStringLiteral("quick"));
    VideoFixtures::WriteInstructions(source, {QStringLiteral("probe-exit=0")});
    const QStringList args{VideoFixtures::FakeConverter(), QStringLiteral("-i"), source};

    RecordingBar bar;
    Shell32::RunAndWait({args}, bar);
    QVERIFY(bar.texts.size() >= 2);
    QCOMPARE(bar.texts.first(), QStringLiteral("Please wait.. 0"));
    QCOMPARE(bar.texts.last(), QStringLiteral("Progress Bar"));
    QCOMPARE(bar.texts.mid(0, bar.texts.size() - 1),
             consecutiveCounters(QStringLiteral("Please wait.. "), 0, int(bar.texts.size()) - 2));

    // An encode that ends before the counter starts shows no counter and leaves the value alone.
    RecordingBar encodeBar;
    encodeBar.preset(QStringLiteral("Processing: a.avi"), 50);
    Shell32::RunAndWaitWithProgress({args}, &encodeBar, QStringLiteral("Processing: a.avi"), 50, 2);
    QCOMPARE(encodeBar.texts, QStringList{QStringLiteral("Processing: a.avi")});
    QVERIFY(encodeBar.values.isEmpty());
}

void TestRunner::childSeesNullInputAndOutput()
{
    const QString source = path(QStringLiteral("fds"));
    const QString report = path(QStringLiteral("report.txt"));
    VideoFixtures::WriteInstructions(source, {QStringLiteral("describe-fds=1")});
    const int fd = ::open(report.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    RecordingBar bar;
    Shell32::RunAndWait({{VideoFixtures::FakeConverter(), QStringLiteral("-i"), source}, fd}, bar);
    ::close(fd);
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("stdin=/dev/null\nstdout=/dev/null\n"));
}

void TestRunner::counterAndCreepingValue_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("startValue");
    QTest::addColumn<QString>("baseText");
    QTest::addColumn<int>("releaseAt"); // the counter value at which the process is let go
    QTest::addColumn<QList<double>>("values");

    // Four files, the first: step 2, cap 48, reached at tick 1850.
    QList<double> fourFiles;
    for (int v = 25; v <= 47; v += 2)
        fourFiles.append(v);
    fourFiles << 48 << 48;
    QTest::newRow("worked example") << 4 << 25 << "Progress Bar" << 1950 << fourFiles;
    QTest::newRow("empty base text") << 2 << 50 << "" << 160 << QList<double>{50, 55};
    QTest::newRow("twenty files never move") << 20 << 5 << "Progress Bar" << 460 << QList<double>{5, 5, 5, 5};
    QTest::newRow("last file goes past 100") << 1 << 100 << "Progress Bar" << 310 << QList<double>{100, 110, 120};
}

void TestRunner::counterAndCreepingValue()
{
    QFETCH(int, count);
    QFETCH(int, startValue);
    QFETCH(QString, baseText);
    QFETCH(int, releaseAt);
    QFETCH(QList<double>, values);

    // The texts and values follow the tick count only, so short ticks walk through them quickly.
    Shell32::SetTickMilliseconds(1);
    const QString release = path(QStringLiteral("release-") + QString::number(count));
    const QString source = path(QStringLiteral("slow"));
    VideoFixtures::WriteInstructions(source, {QStringLiteral("wait-for=") + release, QStringLiteral("probe-exit=0")});
    const QString prefix = (baseText.isEmpty() ? QString() : baseText + QStringLiteral(", ")) + QStringLiteral("Please wait.. ");
    RecordingBar bar;
    bar.onText = [&](const QString& text) {
        if (text == prefix + QString::number(releaseAt))
            QFile(release).open(QIODevice::WriteOnly);
    };

    QCOMPARE(Shell32::RunAndWaitWithProgress({{VideoFixtures::FakeConverter(), QStringLiteral("-i"), source}}, &bar, baseText,
                                             startValue, count),
             0);
    QCOMPARE(bar.texts.last(), baseText.isEmpty() ? QStringLiteral("Progress Bar") : baseText);
    const QStringList counters = bar.texts.mid(0, bar.texts.size() - 1);
    QVERIFY(counters.size() > releaseAt);
    QCOMPARE(counters, consecutiveCounters(prefix, 0, int(counters.size()) - 1));
    QCOMPARE(bar.values.mid(0, values.size()), values);
}

void TestRunner::windowEventsRunWhileWaiting()
{
    // Only a timer event of the window's thread lets the process end: it must run during the wait.
    const QString release = path(QStringLiteral("released-by-timer"));
    const QString source = path(QStringLiteral("waits"));
    VideoFixtures::WriteInstructions(source, {QStringLiteral("wait-for=") + release, QStringLiteral("probe-exit=0")});
    QTimer::singleShot(150, this, [&] { QFile(release).open(QIODevice::WriteOnly); });
    RecordingBar bar;
    QCOMPARE(Shell32::RunAndWait({{VideoFixtures::FakeConverter(), QStringLiteral("-i"), source}}, bar), 0);
    QVERIFY(QFile::exists(release));
}

void TestRunner::abandonedProcessKeepsRunning()
{
    // A converter still running when its waiter goes away (the window closed) finishes on its own.
    const QString release = path(QStringLiteral("release-abandoned"));
    const QString source = path(QStringLiteral("abandoned"));
    const QString output = path(QStringLiteral("abandoned.mp4"));
    VideoFixtures::WriteInstructions(source, {QStringLiteral("wait-for=") + release, QStringLiteral("encode-write=1")});
    {
        ChildProcess child;
        QCOMPARE(child.start({VideoFixtures::FakeConverter(), QStringLiteral("-i"), source, QStringLiteral("-y"), output}), 0);
        QVERIFY(!child.hasEnded());
    }
    QFile(release).open(QIODevice::WriteOnly);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 20000);
}

QTEST_GUILESS_MAIN(TestRunner)
#include "test_runner.moc"
