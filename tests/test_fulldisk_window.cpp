#include "SmallTmpfs.h"
#include "WindowRun.h"
#include "convert/FullFileSystems.h"
#include "convert/Mp4Check.h"

#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using WindowRun::unconverted;
using WindowRun::Window;

// The window meets a full disk once: one question, whose Retry converts what failed and what
// waited once there is space again, and whose Stop lists them with the reason.
class TestFullDiskWindow : public QObject, private WindowRun::Scene {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepare(); }
    void init()
    {
        reset();
        qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    }
    void oneQuestionThenRetryOrStop_data();
    void oneQuestionThenRetryOrStop();
    void stopConvertingWhileAsked();

private:
    static QStringList fullDiskQuestions(const Window& window)
    {
        return window.dialogs.texts(ScriptedDialogs::Shown::Question).filter(QStringLiteral(" is full."));
    }
    QStringList makeSources()
    {
        QStringList sources;
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            sources << path(name + QStringLiteral(".avi"));
            if (!VideoFixtures::makeAvi(sources.last()))
                return {};
        }
        return sources;
    }
};

void TestFullDiskWindow::oneQuestionThenRetryOrStop_data()
{
    QTest::addColumn<bool>("retry");
    QTest::addColumn<int>("filesAtOnce");
    // Two at once meet the full disk together: still one question, and both are converted again.
    QTest::newRow("retry after freeing space") << true << 2;
    QTest::newRow("stop") << false << 1;
}

void TestFullDiskWindow::oneQuestionThenRetryOrStop()
{
    QFETCH(bool, retry);
    QFETCH(int, filesAtOnce);
    const QStringList sources = makeSources();
    QVERIFY(!sources.isEmpty());
    QTemporaryDir out;
    const SmallTmpfs disk(out.path(), "size=1m");
    if (!disk.error().isEmpty())
        QSKIP(qPrintable(QStringLiteral("Full disk not tried: ") + disk.error()));
    disk.fillUp();
    Window window(sources, out.path());
    window.form.filesAtOnceSpin->setValue(filesAtOnce);
    window.dialogs.holdQuestions = true;
    // Start first asks whether to convert into a disk that cannot take the MP4s: anyway.
    window.dialogs.yesNoAnswers.enqueue(true);
    window.form.runButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.dialogs.questionOpen(), 60000);
    const QStringList questions = fullDiskQuestions(window);
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.first().startsWith(QStringLiteral("The file system of %1 is full.").arg(out.path())),
             qPrintable(questions.first()));

    if (retry)
        QVERIFY(QFile::remove(out.filePath(QStringLiteral("filler"))));
    window.dialogs.answerHeld(retry);
    QVERIFY2(waitForRunEnd(window.form), "the run did not end");

    QCOMPARE(fullDiskQuestions(window).size(), 1);
    const QString message = window.dialogs.messages().value(0);
    if (retry) {
        QCOMPARE(message, QStringLiteral("Done."));
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            QVERIFY(Mp4Check::isCompleteMp4(out.filePath(name + QStringLiteral(".mp4"))));
        return;
    }
    // The first met the full disk in its converter; the others were never started.
    QVERIFY2(message.contains(QStringLiteral("\r\n\r\n") + sources[0] + QStringLiteral("\r\n")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("No space left on device")), qPrintable(message));
    for (const QString& source : {sources[1], sources[2]})
        QVERIFY2(message.contains(unconverted(source, FullFileSystems::notStartedReason(out.filePath(QStringLiteral("x.mp4"))))),
                 qPrintable(message));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filler")});
}

void TestFullDiskWindow::stopConvertingWhileAsked()
{
    const QStringList sources = makeSources();
    QVERIFY(!sources.isEmpty());
    QTemporaryDir out;
    const SmallTmpfs disk(out.path(), "size=1m");
    if (!disk.error().isEmpty())
        QSKIP(qPrintable(QStringLiteral("Full disk not tried: ") + disk.error()));
    disk.fillUp();
    Window window(sources, out.path());
    window.form.filesAtOnceSpin->setValue(1);
    window.dialogs.holdQuestions = true;
    // Start first asks whether to convert into a disk that cannot take the MP4s: anyway.
    window.dialogs.yesNoAnswers.enqueue(true);
    window.form.runButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.dialogs.questionOpen(), 60000);

    // Stop Converting, answered Yes at once: the question about the disk goes with the run.
    window.dialogs.holdQuestions = false;
    window.dialogs.yesNoAnswers.enqueue(true);
    window.form.runButton->click();
    QVERIFY2(waitForRunEnd(window.form), "the run did not end");
    QVERIFY(!window.dialogs.questionOpen());
    const QString message = window.dialogs.messages().value(0);
    QVERIFY2(message.startsWith(QStringLiteral("Stopped.")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("No space left on device")), qPrintable(message));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filler")});
}

QTEST_MAIN(TestFullDiskWindow)
#include "test_fulldisk_window.moc"
