#include "ConverterReportLines.h"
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
    void eventsRunWhileWaiting();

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
    ConversionEngine engine(setup, sources, outputsIn(out, sources), hooks);
    // Should they never run side by side, the first is let go so that the test fails, not hangs.
    QTimer::singleShot(20000, this, [&] { touch(release); });
    engine.run(2, [&] {
        const QMutexLocker locker(&lock);
        if (finishedOrder.size() == 2)
            touch(release);
    });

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
    ConversionEngine engine(setup, sources, outputsIn(out, sources), {});
    QTimer::singleShot(20000, this, [&] { touch(never); });
    engine.run(2, [&] {
        // Both encodes are on once both tell how far they are.
        const RunProgress::Snapshot now = engine.snapshot();
        if (now.running.size() == 2 && now.running[0].percent && now.running[1].percent)
            engine.stop();
    });

    QVERIFY(!QFile::exists(never));
    for (const SourceResult& result : engine.results())
        QCOMPARE(result.status, SourceResult::Status::Stopped);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestEngine::eventsRunWhileWaiting()
{
    // Only a timer of the calling thread lets the encode end: its events run while the run waits.
    const QString release = path(QStringLiteral("released-by-timer"));
    const QStringList sources{source(QStringLiteral("waits.avi"), release)};
    QTemporaryDir out;
    ConversionSetup setup{VideoFixtures::fakeConverter(), m_work};
    ConversionEngine engine(setup, sources, outputsIn(out, sources), {});
    QTimer::singleShot(150, this, [&] { touch(release); });
    engine.run(1);
    QCOMPARE(engine.results().front().status, SourceResult::Status::Converted);
}

QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
