// What a run tells of its own course: a bar that only rises while later sources turn out longer
// than reckoned, and a time left only once the run has gone on long enough for it to mean
// something. The window's bar as a user follows it is in test_runprogress.
#include "ScriptedDialogs.h"
#include "VideoFixtures.h"
#include "common/BusyPointer.h"
#include "convert/ConversionRun.h"
#include "convert/RunProgress.h"
#include "filelist/FileListModel.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>

using VideoFixtures::RecordingBar;
using VideoFixtures::WriteInstructions;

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

private:
    QTemporaryDir m_temp;
    QTemporaryDir m_data;
};

void TestRunEstimate::initTestCase()
{
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("TMPDIR");
    qputenv("TEMP", m_temp.path().toLocal8Bit());
    qputenv("CLIPWEND_FFMPEG", VideoFixtures::FakeConverter().toLocal8Bit());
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
        WriteInstructions(
            m_data.filePath(name),
            {QStringLiteral("report=  Duration: ") + duration + QStringLiteral(", start: 0.000000, bitrate: 800 kb/s"),
             QStringLiteral("progress-us=%1").arg(seconds * 500000), QStringLiteral("encode-wait-for=") + release(name),
             QStringLiteral("encode-write=1")});
        rows.AddFileRow(m_data.filePath(name));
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
    bool running = false;
    ScriptedDialogs dialogs;
    ConversionRun run({rows, bar, pointer, choices, running});
    run.run();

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
    QTest::newRow("a few seconds and a twentieth done") << times(3'000, 5, 0) << qint64(57);
    QTest::newRow("well on the way") << times(60'000, 50, 0) << qint64(60);
    QTest::newRow("all done") << times(60'000, 100, 0) << qint64(0);
}

void TestRunEstimate::secondsLeft()
{
    QFETCH(RunProgress::SourceTimes, times);
    QTEST(RunProgress::SecondsLeft(times).value_or(-1), "seconds");
}

QTEST_MAIN(TestRunEstimate)
#include "test_runestimate.moc"
