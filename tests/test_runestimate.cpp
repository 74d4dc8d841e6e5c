// What a run tells of its own course: a bar that only rises while later sources turn out longer
// than reckoned, and a time left only once the run has gone on long enough for it to mean
// something. The window's bar as a user follows it is in test_runprogress.
#include "ScriptedDialogs.h"
#include "VideoFixtures.h"
#include "common/BusyPointer.h"
#include "convert/ConversionRun.h"
#include "filelist/FileListModel.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>

using VideoFixtures::RecordingBar;
using VideoFixtures::WriteInstructions;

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

QTEST_MAIN(TestRunEstimate)
#include "test_runestimate.moc"
