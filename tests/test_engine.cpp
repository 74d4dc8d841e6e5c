#include "ConverterReportLines.h"
#include "EngineRun.h"
#include "ProbeScene.h"
#include "VideoFixtures.h"
#include "convert/ConversionEngine.h"

#include <QDir>
#include <QMutex>
#include <QTimer>
#include <QtTest>

using ConverterReportLines::durationLine;

// The scheduler the window and the command line share: sources on worker threads, each with the
// name it was given, results by list order whichever finishes first, one stop for all.
class TestEngine : public QObject, private ProbeScene {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepare(); }
    void severalAtOnceResultsInListOrder();
    void stopEndsEveryConverterOfTheRun();
    void startReturnsAtOnce();
    void stopBeforeTheStart();
    void runWithoutSourcesEnds();

private:
    // A source of the fake converter's: 10 s at 800 kb/s, its encode held by waitFor until that
    // file exists (none: it ends at once).
    QString source(const QString& name, const QString& waitFor = {})
    {
        QStringList instructions{QStringLiteral("report=") + durationLine(QStringLiteral("800 kb/s")),
                                 QStringLiteral("encode-write=1")};
        if (!waitFor.isEmpty())
            instructions << QStringLiteral("progress-us=2000000") << QStringLiteral("encode-wait-for=") + waitFor;
        const QString file = path(name);
        VideoFixtures::writeInstructions(file, instructions);
        return file;
    }
    static QStringList outputsIn(const QTemporaryDir& folder, const QStringList& sources)
    {
        QStringList outputs;
        for (const QString& source : sources)
            outputs << folder.filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".mp4"));
        return outputs;
    }
    static void touch(const QString& file) { QFile(file).open(QIODevice::WriteOnly); }
};

void TestEngine::severalAtOnceResultsInListOrder()
{
    // The first source is held until the other two are done, which only a second worker can do.
    const QString release = path(QStringLiteral("release-first"));
    const QStringList sources{source(QStringLiteral("first.avi"), release), source(QStringLiteral("second.avi")),
                              source(QStringLiteral("third.avi"))};
    QTemporaryDir out;
    ConversionSetup setup{VideoFixtures::fakeConverter(), m_work};
    QMutex lock;
    QList<int> finishedOrder;
    ConversionEngine::Hooks hooks;
    hooks.finished = [&](int index, const SourceResult&) {
        const QMutexLocker locker(&lock);
        finishedOrder << index;
    };
    EngineRun run(setup, hooks, [&] {
        const QMutexLocker locker(&lock);
        if (finishedOrder.size() == 2)
            touch(release);
    });
    const ConversionEngine& engine = run.engine();
    // Should they never run side by side, the first is let go so that the test fails, not hangs.
    QTimer::singleShot(20000, this, [&] { touch(release); });
    QVERIFY(run.run(sources, outputsIn(out, sources), 2));

    QCOMPARE(finishedOrder, (QList<int>{1, 2, 0}));
    QCOMPARE(int(engine.results().size()), 3);
    for (int index = 0; index < 3; ++index) {
        const SourceResult& result = engine.results().at(size_t(index));
        QCOMPARE(result.source, sources.at(index));
        QCOMPARE(result.status, SourceResult::Status::Converted);
        QCOMPARE(result.output, outputsIn(out, sources).at(index));
        QVERIFY(QFile::exists(result.output));
    }
}

void TestEngine::stopEndsEveryConverterOfTheRun()
{
    // Nothing lets these encodes end but the stop.
    const QString never = path(QStringLiteral("never-created"));
    const QStringList sources{source(QStringLiteral("held1.avi"), never), source(QStringLiteral("held2.avi"), never),
                              source(QStringLiteral("later.avi"))};
    QTemporaryDir out;
    ConversionSetup setup{VideoFixtures::fakeConverter(), m_work};
    setup.wantProgress = true;
    EngineRun run(setup, {}, [&] {
        // Both encodes are on once both tell how far they are.
        const RunProgress::Snapshot now = run.engine().snapshot();
        if (now.running.size() == 2 && now.running[0].percent && now.running[1].percent)
            run.engine().stop();
    });
    const ConversionEngine& engine = run.engine();
    QTimer::singleShot(20000, this, [&] { touch(never); });
    QVERIFY(run.run(sources, outputsIn(out, sources), 2));

    QVERIFY(!QFile::exists(never));
    for (const SourceResult& result : engine.results())
        QCOMPARE(result.status, SourceResult::Status::Stopped);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestEngine::startReturnsAtOnce()
{
    // Only the test lets the encode end, once the start has returned: the caller's events run
    // during the run, and the run tells its end through them.
    const QString release = path(QStringLiteral("released-after-start"));
    const QStringList sources{source(QStringLiteral("waits.avi"), release)};
    QTemporaryDir out;
    ConversionSetup setup{VideoFixtures::fakeConverter(), m_work};
    EngineRun run(setup);
    QTimer::singleShot(20000, this, [&] { touch(release); });
    run.engine().start(sources, outputsIn(out, sources), 1);
    QVERIFY(run.engine().running());
    touch(release);
    QVERIFY(run.waitForEnd());
    QVERIFY(!run.engine().running());
    QCOMPARE(run.engine().results().front().status, SourceResult::Status::Converted);
}

void TestEngine::stopBeforeTheStart()
{
    // The window's Stop may come while the run is still being planned: the run then starts no
    // converter at all, and every source is reported stopped.
    const QStringList sources{source(QStringLiteral("early1.avi")), source(QStringLiteral("early2.avi"))};
    QTemporaryDir out;
    ConversionSetup setup{VideoFixtures::fakeConverter(), m_work};
    EngineRun run(setup);
    run.engine().stop();
    QVERIFY(run.run(sources, outputsIn(out, sources), 2));
    for (const SourceResult& result : run.engine().results())
        QCOMPARE(result.status, SourceResult::Status::Stopped);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestEngine::runWithoutSourcesEnds()
{
    // No worker starts, yet the caller waits for the end: it is told as for any run.
    ConversionSetup setup{VideoFixtures::fakeConverter(), m_work};
    EngineRun run(setup);
    QVERIFY(run.run({}, {}, 2));
    QVERIFY(run.engine().results().empty());
}

QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
