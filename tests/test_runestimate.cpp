// What a run tells of its own course: a bar that only rises while later sources turn out longer
// than reckoned, and a time left only once the run has gone on long enough for it to mean
// something. The window's bar as a user follows it is in test_runprogress.
#include "DeclaringSources.h"
#include "EngineRun.h"
#include "ScriptedDialogs.h"
#include "VideoFixtures.h"
#include "app/ConversionRun.h"
#include "common/BusyPointer.h"
#include "convert/ConversionEngine.h"
#include "convert/DeclaredLengths.h"
#include "convert/RunProgress.h"
#include "convert/WorkFolder.h"
#include "filelist/FileListModel.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <sys/stat.h>

using VideoFixtures::RecordingBar;
using VideoFixtures::writeInstructions;

Q_DECLARE_METATYPE(RunProgress::SourceTimes)

namespace {

class Pointer final : public BusyPointer {
public:
    int mousePointer() const override { return m_kind; }
    void setMousePointer(int kind) override { m_kind = kind; }

private:
    int m_kind = DefaultPointer;
};

class FolderChoices final : public RunChoices {
public:
    explicit FolderChoices(const QString& folder) : m_folder(folder) {}
    bool saveToFolderChosen() const override { return true; }
    bool saveBesideSourceChosen() const override { return false; }
    QString outputFolderText() const override { return m_folder; }
    int quality() const override { return 100; }

private:
    QString m_folder;
};

void touch(const QString& path) { QFile(path).open(QIODevice::WriteOnly); }

QString valuesText(const QList<double>& values)
{
    QStringList texts;
    for (double value : values)
        texts << QString::number(value);
    return texts.join(QStringLiteral(", "));
}

} // namespace

class TestRunEstimate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void barOnlyRises();
    void secondsLeft_data();
    void secondsLeft();
    void declaredLength_data();
    void declaredLength();
    void declaredLengthsCountFromTheStart();

private:
    QTemporaryDir m_temp;
    QTemporaryDir m_data;
};

void TestRunEstimate::initTestCase()
{
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("TMPDIR");
    qputenv("TEMP", m_temp.path().toLocal8Bit());
    qputenv("CLIPWEND_FFMPEG", VideoFixtures::fakeConverter().toLocal8Bit());
}

void TestRunEstimate::barOnlyRises()
{
    // 2 s, 2 s and 12 s. Until its probe the last one is reckoned at 2 s, so two thirds are done
    // when it starts; half of it turns out to be only 10 of 16 s.
    const QList<std::pair<QString, int>> sources{
        {QStringLiteral("first.avi"), 2}, {QStringLiteral("second.avi"), 2}, {QStringLiteral("long.avi"), 12}};
    const auto release = [&](const QString& name) { return m_data.filePath(name + QStringLiteral(".release")); };
    FileListModel rows;
    for (const auto& [name, seconds] : sources) {
        const QString duration = QStringLiteral("00:00:%1.00").arg(seconds, 2, 10, QLatin1Char('0'));
        writeInstructions(
            m_data.filePath(name),
            {QStringLiteral("report=  Duration: ") + duration + QStringLiteral(", start: 0.000000, bitrate: 800 kb/s"),
             QStringLiteral("progress-us=%1").arg(seconds * 500000), QStringLiteral("encode-wait-for=") + release(name),
             QStringLiteral("encode-write=1")});
        rows.addRow(m_data.filePath(name));
    }
    RecordingBar bar;
    // Each encode ends once the bar has shown it half done.
    bar.onText = [&](const QString& text) {
        for (const auto& source : sources)
            if (text.startsWith(source.first + QStringLiteral(": 50 %")))
                touch(release(source.first));
    };
    // Should the bar never show them, the converters are let go so that the test fails, not hangs.
    QTimer::singleShot(20000, this, [&] {
        for (const auto& source : sources)
            touch(release(source.first));
    });
    QTemporaryDir out;
    Pointer pointer;
    FolderChoices choices(out.path());
    ScriptedDialogs dialogs;
    ConversionRun run({rows, bar, pointer, choices});
    bool ended = false;
    connect(&run, &ConversionRun::ended, this, [&] { ended = true; });
    QVERIFY(run.start());
    QVERIFY(QTest::qWaitFor([&] { return ended; }, 60000));

    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Done.")});
    QVERIFY(bar.values.size() > 2);
    QCOMPARE(bar.values.last(), 0.0); // the run's end resets it
    const QList<double> during = bar.values.first(bar.values.size() - 1);
    QVERIFY2(std::is_sorted(during.begin(), during.end()), qPrintable(valuesText(bar.values)));
    // It still follows the source time where that rises: half of the second source is 3 of 6 s.
    QVERIFY2(during.contains(50.0), qPrintable(valuesText(bar.values)));
    QCOMPARE(during.last(), 100.0);
}

void TestRunEstimate::secondsLeft_data()
{
    QTest::addColumn<RunProgress::SourceTimes>("times");
    QTest::addColumn<qint64>("seconds"); // -1: no estimate shown
    // One 100 s source, or a 10 s one and nine still unprobed.
    const auto times = [](qint64 elapsedMs, double secondsDone, int unprobed) {
        RunProgress::SourceTimes t;
        t.elapsedMs = elapsedMs;
        t.sourceTimeDone = qint64(secondsDone * 1'000'000);
        t.sourceTimeKnown = (unprobed > 0 ? 10 : 100) * qint64(1'000'000);
        t.sourcesKnown = 1;
        t.sourcesUnknown = unprobed;
        return t;
    };
    QTest::newRow("nothing done") << times(10'000, 0, 0) << qint64(-1);
    QTest::newRow("the first second: probe and start") << times(1'000, 10, 0) << qint64(-1);
    QTest::newRow("seconds gone, hardly any source time done") << times(10'000, 4, 0) << qint64(-1);
    QTest::newRow("unprobed sources count in the share") << times(10'000, 4, 9) << qint64(-1);
    // Two short clips done, two more of a length nobody knows yet: at the average they would be
    // "6 s left", though they may take an hour.
    RunProgress::SourceTimes shortOnesDone;
    shortOnesDone.elapsedMs = 6'000;
    shortOnesDone.sourceTimeDone = 4'000'000;
    shortOnesDone.sourceTimeKnown = 4'000'000;
    shortOnesDone.sourcesKnown = 2;
    shortOnesDone.sourcesUnknown = 2;
    QTest::newRow("sources of unknown length to come") << shortOnesDone << qint64(-1);
    RunProgress::SourceTimes declared = shortOnesDone;
    declared.sourceTimeKnown += 60'000'000;
    declared.sourcesKnown += 2;
    declared.sourcesUnknown = 0;
    QTest::newRow("their headers declare 30 s each") << declared << qint64(90);
    QTest::newRow("a few seconds and a twentieth done") << times(3'000, 5, 0) << qint64(57);
    QTest::newRow("well on the way") << times(60'000, 50, 0) << qint64(60);
    QTest::newRow("all done") << times(60'000, 100, 0) << qint64(0);
}

void TestRunEstimate::secondsLeft()
{
    QFETCH(RunProgress::SourceTimes, times);
    QTEST(RunProgress::secondsLeft(times).value_or(-1), "seconds");
}

void TestRunEstimate::declaredLength_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("microseconds"); // -1: none
    const QString avi = m_data.filePath(QStringLiteral("declares.avi"));
    DeclaringSources::write(avi, {QStringLiteral("encode-write=1")}, 12.4);
    touch(m_data.filePath(QStringLiteral("empty.avi")));
    writeInstructions(m_data.filePath(QStringLiteral("text.avi")), {QStringLiteral("encode-write=1")});
    QVERIFY(QDir(m_data.path()).mkpath(QStringLiteral("folder.avi")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_data.filePath(QStringLiteral("fifo.avi"))).constData(), 0600), 0);

    QTest::newRow("an AVI's header") << "declares.avi" << qint64(12'400'000);
    QTest::newRow("an empty file") << "empty.avi" << qint64(-1);
    QTest::newRow("no AVI") << "text.avi" << qint64(-1);
    QTest::newRow("a folder") << "folder.avi" << qint64(-1);
    QTest::newRow("a FIFO without a writer: no wait") << "fifo.avi" << qint64(-1);
    QTest::newRow("missing") << "missing.avi" << qint64(-1);
}

void TestRunEstimate::declaredLength()
{
    QFETCH(QString, name);
    QTEST(DeclaredLengths::read(m_data.filePath(name)).value_or(-1), "microseconds");
}

void TestRunEstimate::declaredLengthsCountFromTheStart()
{
    // Two short clips before two long ones, one at a time. While the first is encoded, the run
    // already counts the others at the lengths their headers declare.
    const QString release = m_data.filePath(QStringLiteral("release-declared"));
    const QList<std::pair<QString, int>> clips{{QStringLiteral("short1.avi"), 2},
                                               {QStringLiteral("short2.avi"), 2},
                                               {QStringLiteral("long1.avi"), 40},
                                               {QStringLiteral("long2.avi"), 40}};
    QTemporaryDir out;
    QStringList sources;
    QStringList outputs;
    for (const auto& [name, seconds] : clips) {
        sources << m_data.filePath(name);
        outputs << out.filePath(name + QStringLiteral(".mp4"));
        DeclaringSources::write(sources.last(),
                                {QStringLiteral("report=  Duration: 00:00:%1.00, start: 0.000000, bitrate: 800 kb/s")
                                     .arg(seconds, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("encode-wait-for=") + release, QStringLiteral("encode-write=1")},
                                seconds);
    }
    ConversionSetup setup{VideoFixtures::fakeConverter(), WorkFolder::prepare().valueOr({})};
    setup.wantProgress = true;
    std::optional<RunProgress::Snapshot> seen;
    EngineRun run(setup, {}, [&] {
        const RunProgress::Snapshot now = run.engine().snapshot();
        if (!seen && now.running.size() == 1 && now.running.first().percent && now.sourcesUnknown == 0) {
            seen = now;
            touch(release);
        }
    });
    // Should the run never know them all, the converters are let go so that the test fails, not hangs.
    QTimer::singleShot(20000, this, [&] { touch(release); });
    QVERIFY(run.run(sources, outputs, 1));
    const ConversionEngine& engine = run.engine();

    QVERIFY(seen);
    QCOMPARE(seen->finished, 0);
    QCOMPARE(seen->sourcesKnown, 4);
    QCOMPARE(seen->sourceTimeKnown, qint64(84'000'000));
    for (const SourceResult& result : engine.results())
        QCOMPARE(result.status, SourceResult::Status::Converted);
}

QTEST_MAIN(TestRunEstimate)
#include "test_runestimate.moc"
