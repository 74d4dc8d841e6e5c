// The window's run as the user follows it: real progress on the bar, a stop, and the desktop
// around it (the system kept awake, a notification when the run ends unseen). Missing and frozen
// desktop services are in test_desktopsession.
#include "DeclaringSources.h"
#include "RunEnd.h"
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "VideoFixtures.h"
#include "app/ui/DesktopSession.h"
#include "app/ui/MainWindow.h"
#include "common/Settings.h"
#include "convert/ConversionRules.h"
#include "convert/RunProgress.h"
#include "filelist/FileListModel.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <csignal>

using VideoFixtures::writeInstructions;

Q_DECLARE_METATYPE(RunProgress::SourceTimes)

namespace {

// Records what the window asks of the desktop.
class RecordingDesktop final : public DesktopSession {
public:
    struct Lock final : AwakeLock {
        explicit Lock(int& held) : m_held(held) { ++m_held; }
        ~Lock() override { --m_held; }
        int& m_held;
    };
    int locksHeld = 0;
    int locksTaken = 0;
    QStringList notifications;
    // How many messages had been shown, and how many locks were held, at each notification.
    const ScriptedDialogs* dialogs = nullptr;
    QList<int> messagesBefore;
    QList<int> locksHeldThen;

    std::unique_ptr<AwakeLock> keepAwake(const QString&) override
    {
        ++locksTaken;
        return std::make_unique<Lock>(locksHeld);
    }
    void notify(const QString& summary, const QString& body) override
    {
        notifications << summary + QLatin1Char('|') + body;
        messagesBefore << int(dialogs->messages().size());
        locksHeldThen << locksHeld;
    }
};

struct Window {
    TempSettings settings;
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    MainWindow form;

    Window(const QStringList& sources, const QString& outputFolder)
    {
        // One file after the other, so that the bar follows each in turn.
        settings.preset(QString::fromLatin1(SettingKeys::FilesAtOnce), QStringLiteral("1"));
        form.startUp();
        form.setDesktopSession(&desktop);
        desktop.dialogs = &dialogs;
        for (const QString& source : sources)
            form.fileList().addRow(source);
        form.saveToFolderOption->click();
        form.outputFolderEdit->setText(outputFolder);
    }
};

QString probeReport(const QString& duration)
{
    return QStringLiteral("report=  Duration: ") + duration + QStringLiteral(", start: 0.000000, bitrate: 800 kb/s");
}

// Watches the bar on every turn of the event loop, however deep, and acts once when a condition
// is first met.
class BarWatch : public QObject {
public:
    explicit BarWatch(MainWindow& form) : m_form(form)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(0);
    }
    void when(std::function<bool(const QString& text, double value)> condition, std::function<void()> action)
    {
        m_rules.append({std::move(condition), std::move(action), false});
    }
    QStringList texts;
    QList<double> values;
    int firedCount() const
    {
        return int(std::count_if(m_rules.begin(), m_rules.end(), [](const Rule& r) { return r.fired; }));
    }

private:
    struct Rule {
        std::function<bool(const QString&, double)> condition;
        std::function<void()> action;
        bool fired;
    };
    void look()
    {
        const QString text = m_form.runProgressBar->text();
        const double value = m_form.progressValue();
        if (texts.isEmpty() || texts.last() != text)
            texts.append(text);
        if (values.isEmpty() || values.last() != value)
            values.append(value);
        for (Rule& rule : m_rules) {
            if (!rule.fired && rule.condition(text, value)) {
                rule.fired = true;
                rule.action();
            }
        }
    }
    MainWindow& m_form;
    QTimer m_timer;
    QList<Rule> m_rules;
};

void touch(const QString& path) { QFile(path).open(QIODevice::WriteOnly); }

} // namespace

class TestRunProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void percentDone_data();
    void percentDone();
    void barFollowsTheSourceTime();
    void stopQuestion_data();
    void stopQuestion();
    void notificationOnlyWhenUnseen();
    void stopQuestionLeftOpen_data();
    void stopQuestionLeftOpen();
    void stopQuestionCountsTheFilesInWork();
    void clickReturnsDuringTheRun();
    void stopBeforeTheFirstFileStarts();

private:
    QString path(const QString& name) const { return m_data.filePath(name); }
    QStringList pidsLeftRunning() const;

    QTemporaryDir m_temp;
    QTemporaryDir m_data;
    QString m_pids;
};

void TestRunProgress::initTestCase()
{
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("TMPDIR");
    qputenv("TEMP", m_temp.path().toLocal8Bit());
    m_pids = m_temp.filePath(QStringLiteral("fake-pids.txt"));
    qputenv("FAKE_FFMPEG_PIDS", m_pids.toLocal8Bit());
}

void TestRunProgress::init()
{
    qputenv("CLIPWEND_FFMPEG", VideoFixtures::fakeConverter().toLocal8Bit());
    QFile::remove(m_pids);
}

QStringList TestRunProgress::pidsLeftRunning() const
{
    QFile file(m_pids);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList running;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty() && (::kill(pid_t(line.toInt()), 0) == 0 || errno != ESRCH))
            running << QString::fromLatin1(line);
    return running;
}

void TestRunProgress::percentDone_data()
{
    QTest::addColumn<RunProgress::SourceTimes>("times");
    QTest::addColumn<double>("percent");
    const auto times = [](qint64 done, qint64 known, int sourcesKnown, int unknown, int finishedUnknown) {
        RunProgress::SourceTimes t;
        t.sourceTimeDone = done;
        t.sourceTimeKnown = known;
        t.sourcesKnown = sourcesKnown;
        t.sourcesUnknown = unknown;
        t.finishedUnknown = finishedUnknown;
        return t;
    };
    QTest::newRow("nothing known: nothing done") << times(0, 0, 0, 3, 0) << 0.0;
    QTest::newRow("nothing known: sources count the same") << times(0, 0, 0, 3, 1) << 25.0;
    QTest::newRow("half of a 2 s source, a 6 s one to come") << times(1, 8, 2, 0, 0) << 12.5;
    QTest::newRow("unknown ones weigh the average") << times(2, 2, 1, 1, 0) << 50.0;
    QTest::newRow("a finished unknown one is done at the average") << times(2, 4, 1, 0, 1) << 75.0;
    QTest::newRow("all done") << times(8, 8, 2, 0, 0) << 100.0;
    QTest::newRow("an empty run") << times(0, 0, 0, 0, 0) << 0.0;
}

void TestRunProgress::percentDone()
{
    QFETCH(RunProgress::SourceTimes, times);
    QTEST(RunProgress::percentDone(times), "percent");
}

void TestRunProgress::barFollowsTheSourceTime()
{
    // A 2 s source and a 6 s one, as their headers declare: the run counts the second whole before
    // its probe, so half of the first is an eighth of the run, and half of the second 5/8. The time
    // left shows from the first file on.
    const QString shortClip = path(QStringLiteral("short.avi"));
    const QString longClip = path(QStringLiteral("long.avi"));
    DeclaringSources::write(shortClip,
                            {probeReport(QStringLiteral("00:00:02.00")), QStringLiteral("progress-us=1000000"),
                             QStringLiteral("encode-wait-for=") + path(QStringLiteral("release-short")),
                             QStringLiteral("encode-write=1")},
                            2);
    DeclaringSources::write(longClip,
                            {probeReport(QStringLiteral("00:00:06.00")), QStringLiteral("progress-us=3000000"),
                             QStringLiteral("encode-wait-for=") + path(QStringLiteral("release-long")),
                             QStringLiteral("encode-write=1")},
                            6);
    QTemporaryDir out;
    Window window({shortClip, longClip}, out.path());
    BarWatch watch(window.form);
    static const QRegularExpression shortHalf(QStringLiteral("^short\\.avi: 50 % \u00b7 1 of 2 \u00b7 \\d+:\\d\\d left$"));
    static const QRegularExpression longHalf(QStringLiteral("^long\\.avi: 50 % \u00b7 2 of 2 \u00b7 \\d+:\\d\\d left$"));
    QString buttonDuringRun;
    watch.when([](const QString& text, double value) { return shortHalf.match(text).hasMatch() && value == 12.5; },
               [&] {
                   buttonDuringRun = window.form.runButton->text();
                   touch(path(QStringLiteral("release-short")));
               });
    watch.when([](const QString& text, double value) { return longHalf.match(text).hasMatch() && value == 62.5; },
               [&] { touch(path(QStringLiteral("release-long"))); });
    // Should the bar never show them, the converters are let go so that the test fails, not hangs.
    QTimer::singleShot(20000, this, [&] {
        touch(path(QStringLiteral("release-short")));
        touch(path(QStringLiteral("release-long")));
    });
    CLICK_START_AND_WAIT(window.form);

    QCOMPARE(watch.firedCount(), 2);
    QCOMPARE(buttonDuringRun, QStringLiteral("Stop Converting"));
    QVERIFY(std::is_sorted(watch.values.begin(), watch.values.end() - 1)); // rising until the reset
    QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(window.form.runProgressBar->text(), QStringLiteral("Progress Bar"));
    QCOMPARE(window.form.progressValue(), 0.0);
    QCOMPARE(window.form.runButton->text(), QStringLiteral("Start Converting"));
    QCOMPARE(window.desktop.locksTaken, 1);
    QCOMPARE(window.desktop.locksHeld, 0);
}

void TestRunProgress::stopQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<bool>("inProbe"); // else in the encode
    QTest::newRow("No goes on") << false << false << false;
    QTest::newRow("Yes stops the encode") << true << false << false;
    QTest::newRow("Yes stops the probe") << true << false << true;
    QTest::newRow("Escape asks too") << true << true << false;
}

void TestRunProgress::stopQuestion()
{
    QFETCH(bool, answer);
    QFETCH(bool, byEscape);
    QFETCH(bool, inProbe);
    const QString first = path(QStringLiteral("first.avi"));
    const QString second = path(QStringLiteral("second.avi"));
    const QString third = path(QStringLiteral("third.avi"));
    const QString release = path(QStringLiteral("release-second"));
    QFile::remove(release);
    writeInstructions(first, {probeReport(QStringLiteral("00:00:02.00")), QStringLiteral("encode-write=1")});
    // In the probe case the probe lasts until the stop ends it, which must blame no converter.
    writeInstructions(second,
                      {probeReport(QStringLiteral("00:00:02.00")), QStringLiteral("encode-write=1"),
                       QStringLiteral("progress-us=500000"),
                       (inProbe ? QStringLiteral("wait-for=") : QStringLiteral("encode-wait-for=")) + release});
    writeInstructions(third, {probeReport(QStringLiteral("00:00:02.00")), QStringLiteral("encode-write=1")});
    QTemporaryDir out;
    Window window({first, second, third}, out.path());
    window.dialogs.yesNoAnswers << answer;
    BarWatch watch(window.form);
    // In the probe the bar knows the file's place only; in the encode its percentage too.
    const QString inWork = inProbe ? QStringLiteral("second.avi: 2 of 3") : QStringLiteral("second.avi: 25 %");
    watch.when([&](const QString& text, double) { return text.startsWith(inWork); },
               [&] {
                   if (byEscape) {
                       window.form.show();
                       window.form.activateWindow();
                       QVERIFY(QTest::qWaitForWindowActive(&window.form));
                       QTest::keyClick(&window.form, Qt::Key_Escape);
                   } else {
                       window.form.runButton->click();
                   }
                   if (!answer)
                       touch(release);
               });
    QTimer::singleShot(20000, this, [&] { touch(release); });
    CLICK_START_AND_WAIT(window.form);

    QCOMPARE(window.dialogs.errors(), QStringList());
    QCOMPARE(window.dialogs.texts(ScriptedDialogs::Shown::Question),
             QStringList{QStringLiteral("Stop converting? The file in work gets no MP4; the MP4s finished so far stay.")});
    QStringList expectedFiles{QStringLiteral("first.mp4")};
    if (answer) {
        QCOMPARE(window.dialogs.messages(),
                 QStringList{QStringLiteral("Stopped.\r\n\r\nNot converted because of the stop: ")
                             + ConversionRules::listEntry(second) + ConversionRules::listEntry(third)});
    } else {
        QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
        expectedFiles << QStringLiteral("second.mp4") << QStringLiteral("third.mp4");
    }
    // Nothing else in the output folder, no temporary file; no converter left running.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expectedFiles);
    QCOMPARE(pidsLeftRunning(), QStringList());
    QCOMPARE(window.form.runButton->text(), QStringLiteral("Start Converting"));
    QVERIFY(!window.form.conversionRunning());
    QCOMPARE(window.desktop.locksHeld, 0);
}

void TestRunProgress::notificationOnlyWhenUnseen()
{
    const QString good = path(QStringLiteral("good.avi"));
    const QString bad = path(QStringLiteral("bad.avi"));
    writeInstructions(good, {probeReport(QStringLiteral("00:00:02.00")), QStringLiteral("encode-write=1")});
    writeInstructions(bad, {probeReport(QStringLiteral("00:00:02.00")), QStringLiteral("encode-exit=1")});
    QTemporaryDir out;
    Window window({good, bad}, out.path());
    // Offscreen and never shown, the window is not the active one.
    CLICK_START_AND_WAIT(window.form);
    QCOMPARE(window.desktop.notifications,
             QStringList{QStringLiteral("Conversion done|Converted: 1. In part: 0. Not converted: 1.")});
    // Before the final message, which would wait unseen, and with the system free to sleep again.
    QCOMPARE(window.desktop.messagesBefore, QList<int>{0});
    QCOMPARE(window.desktop.locksHeldThen, QList<int>{0});

    window.form.show();
    window.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    CLICK_START_AND_WAIT(window.form);
    QCOMPARE(window.desktop.notifications.size(), 1);
    // A run that never starts takes no lock and tells nothing.
    window.form.fileList().clear();
    window.form.hide();
    CLICK_START_AND_WAIT(window.form);
    QCOMPARE(window.desktop.notifications.size(), 1);
    QCOMPARE(window.desktop.locksTaken, 2);
}

void TestRunProgress::stopQuestionLeftOpen_data()
{
    QTest::addColumn<bool>("closeWindow"); // else the question is just left open
    QTest::newRow("the run goes on") << false;
    QTest::newRow("closing the window ends the program") << true;
}

void TestRunProgress::stopQuestionLeftOpen()
{
    // While the question waits, the encode in work ends; the run collects it and goes on as if
    // nobody had asked, and the window can still be closed, which stops the run.
    QFETCH(bool, closeWindow);
    const QString first = path(QStringLiteral("open-first.avi"));
    const QString second = path(QStringLiteral("open-second.avi"));
    const QString release = path(QStringLiteral("release-open"));
    QFile::remove(release);
    writeInstructions(first,
                      {probeReport(QStringLiteral("00:00:02.00")), QStringLiteral("encode-write=1"),
                       QStringLiteral("progress-us=500000"), QStringLiteral("encode-wait-for=") + release});
    writeInstructions(second, {probeReport(QStringLiteral("00:00:02.00")), QStringLiteral("encode-write=1")});
    QTemporaryDir out;
    Window window({first, second}, out.path());
    window.dialogs.holdQuestions = true;
    bool ended = false;
    window.form.setEndProgram([&] { ended = true; });
    BarWatch watch(window.form);
    watch.when([](const QString& text, double) { return text.startsWith(QStringLiteral("open-first.avi: 25 %")); },
               [&] {
                   window.form.runButton->click();
                   QVERIFY(window.dialogs.questionOpen());
                   if (closeWindow)
                       window.form.close();
                   touch(release);
               });
    QTimer::singleShot(20000, this, [&] { touch(release); });
    CLICK_START_AND_WAIT(window.form);

    QCOMPARE(ended, closeWindow);
    if (closeWindow) {
        // Closing asks the run to stop before the program's end stops its converters: the
        // encode in work gets no MP4 and the next file is not taken up.
        QCOMPARE(window.dialogs.messages().size(), 1);
        const QString message = window.dialogs.messages().constFirst();
        QVERIFY2(message.startsWith(QStringLiteral("Stopped.")) && message.contains(first) && message.contains(second),
                 qPrintable(message));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    } else {
        QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("open-first.mp4"), QStringLiteral("open-second.mp4")}));
    }
    // The question went with its run.
    QVERIFY(!window.dialogs.questionOpen());
    QCOMPARE(window.dialogs.texts(ScriptedDialogs::Shown::Question).size(), 1);
}

// With two files converting the question speaks of both, and after Yes the button says at once
// that the run is stopping, while the converters end.
void TestRunProgress::stopQuestionCountsTheFilesInWork()
{
    const QString release = path(QStringLiteral("release-both"));
    QFile::remove(release);
    QStringList sources;
    for (const QString& name : {QStringLiteral("both-a.avi"), QStringLiteral("both-b.avi")}) {
        sources << path(name);
        writeInstructions(sources.last(),
                          {probeReport(QStringLiteral("00:00:02.00")), QStringLiteral("encode-write=1"),
                           QStringLiteral("progress-us=500000"), QStringLiteral("encode-wait-for=") + release});
    }
    QTemporaryDir out;
    Window window(sources, out.path());
    window.form.filesAtOnceSpin->setValue(2);
    window.dialogs.holdQuestions = true;
    QString question;
    QString buttonAfterYes;
    BarWatch watch(window.form);
    watch.when([](const QString& text, double) { return text.count(QStringLiteral("25 %")) == 2; },
               [&] {
                   window.form.runButton->click();
                   question = window.dialogs.texts(ScriptedDialogs::Shown::Question).value(0);
                   window.dialogs.answerHeld(true);
                   buttonAfterYes = window.form.runButton->text();
                   touch(release);
               });
    QTimer::singleShot(20000, this, [&] { touch(release); });
    CLICK_START_AND_WAIT(window.form);

    QCOMPARE(question, QStringLiteral("Stop converting? The 2 files in work get no MP4; the MP4s finished so far stay."));
    QCOMPARE(buttonAfterYes, QStringLiteral("Stopping…"));
    QCOMPARE(window.form.runButton->text(), QStringLiteral("Start Converting"));
    QCOMPARE(pidsLeftRunning(), QStringList());
}

void TestRunProgress::clickReturnsDuringTheRun()
{
    // The encode is held until the click has returned: a click that waited for the run's end
    // would only return once the safety release let it go.
    const QString clip = path(QStringLiteral("held.avi"));
    const QString release = path(QStringLiteral("release-held"));
    QFile::remove(release);
    writeInstructions(clip,
                      {probeReport(QStringLiteral("00:00:02.00")), QStringLiteral("encode-write=1"),
                       QStringLiteral("progress-us=500000"), QStringLiteral("encode-wait-for=") + release});
    QTemporaryDir out;
    Window window({clip}, out.path());
    QTimer::singleShot(20000, this, [&] { touch(release); });
    window.form.runButton->click();

    QVERIFY(!QFile::exists(release));
    QVERIFY(window.form.conversionRunning());
    QCOMPARE(window.form.runButton->text(), QStringLiteral("Stop Converting"));
    QCOMPARE(window.form.mousePointer(), int(Hourglass));
    QCOMPARE(window.desktop.locksHeld, 1);
    touch(release);
    QVERIFY(waitForRunEnd(window.form));
    QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("held.mp4")});
    QCOMPARE(window.form.mousePointer(), int(DefaultPointer));
    QCOMPARE(window.desktop.locksHeld, 0);
}

void TestRunProgress::stopBeforeTheFirstFileStarts()
{
    // Yes to the stop question right after the click, while the run still makes its plan on a
    // thread of its own: no converter starts, and every file is reported stopped.
    const QString first = path(QStringLiteral("early-first.avi"));
    const QString second = path(QStringLiteral("early-second.avi"));
    for (const QString& source : {first, second})
        writeInstructions(source, {probeReport(QStringLiteral("00:00:02.00")), QStringLiteral("encode-write=1")});
    QTemporaryDir out;
    Window window({first, second}, out.path());
    window.form.skipConvertedCheck->setChecked(true);
    window.dialogs.yesNoAnswers << true;
    window.form.runButton->click();
    window.form.runButton->click();
    QVERIFY(waitForRunEnd(window.form));

    QCOMPARE(window.dialogs.texts(ScriptedDialogs::Shown::Question).size(), 1);
    QCOMPARE(window.dialogs.messages(),
             QStringList{QStringLiteral("Stopped.\r\n\r\nNot converted because of the stop: ") + ConversionRules::listEntry(first)
                         + ConversionRules::listEntry(second)});
    QVERIFY(!QFile::exists(m_pids));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(window.form.runButton->text(), QStringLiteral("Start Converting"));
}

QTEST_MAIN(TestRunProgress)
#include "test_runprogress.moc"
