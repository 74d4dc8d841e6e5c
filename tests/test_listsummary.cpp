#include "SmallTmpfs.h"
#include "WindowRun.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using WindowRun::Window;

// The line under the list (how many files, what their MP4s will take, the free space where they
// go) as a user changes the list and the choices, and the question at Start when they will not
// fit. The window offscreen, its boxes answered by script, the fake converter.
class TestListSummary : public QObject, private WindowRun::Scene {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepare(); }
    void init() { reset(); }
    void lineFollowsTheListTheQualityAndTheOutputChoice();
    void startAsksOnceWhenTheMp4sWillNotFit();
};

namespace {

// The size the line gives, in bytes as its text rounds it.
double statedBytes(const QString& line)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("about ([0-9.]+) (kB|MB)")).match(line);
    return match.captured(1).toDouble() * (match.captured(2) == QLatin1String("MB") ? 1e6 : 1e3);
}

} // namespace

void TestListSummary::lineFollowsTheListTheQualityAndTheOutputChoice()
{
    QTemporaryDir sources;
    QTemporaryDir out;
    const QString first = sources.filePath(QStringLiteral("first.avi"));
    const QString second = sources.filePath(QStringLiteral("second.avi"));
    QVERIFY(QFile::copy(noiseAvi(), first) && QFile::copy(noiseAvi(), second));
    Window window({}, out.path() + QLatin1Char('/'));
    QLabel* line = window.form.listSummaryLabel;
    QCOMPARE(line->accessibleName(), QStringLiteral("Size of the MP4 files"));

    window.form.fileList().addRow(first);
    window.form.fileList().addRow(second);
    // A file listed twice is converted once, so it counts once.
    window.form.fileList().addRow(first);
    QTRY_VERIFY2(line->text().startsWith(QStringLiteral("2 files · about ")), qPrintable(line->text()));
    QVERIFY2(line->text().contains(QStringLiteral(" free in ") + out.path()), qPrintable(line->text()));
    const double full = statedBytes(line->text());
    QVERIFY(full > 0);

    window.form.qualitySlider->setValue(50);
    QTRY_VERIFY2(statedBytes(line->text()) < full * 0.6, qPrintable(line->text()));

    window.form.fileList().removeRowAt(3);
    window.form.fileList().removeRowAt(2);
    QTRY_VERIFY2(line->text().startsWith(QStringLiteral("1 file · about ")), qPrintable(line->text()));

    // Beside the source: the free space is where the source is.
    window.form.saveBesideSourceOption->click();
    QTRY_VERIFY2(line->text().endsWith(QStringLiteral(" free in ") + sources.path()), qPrintable(line->text()));
    window.form.fileList().clear();
    QTRY_COMPARE(line->text(), QString());
    QCOMPARE(window.dialogs.shown.size(), 0);
}

void TestListSummary::startAsksOnceWhenTheMp4sWillNotFit()
{
    QTemporaryDir root;
    const QString small = root.filePath(QStringLiteral("small"));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("small")));
    const SmallTmpfs tmpfs(small, "size=16k");
    if (!tmpfs.error().isEmpty())
        QSKIP(qPrintable(tmpfs.error()));
    const QString first = root.filePath(QStringLiteral("first.avi"));
    const QString second = root.filePath(QStringLiteral("second.avi"));
    QVERIFY(QFile::copy(noiseAvi(), first) && QFile::copy(noiseAvi(), second));
    Window window({first, second}, small + QLatin1Char('/'));

    // No: nothing starts, and nothing is written.
    window.form.runButton->click();
    QCOMPARE(window.dialogs.shown.size(), 1);
    const ScriptedDialogs::Shown& asked = window.dialogs.shown[0];
    QCOMPARE(asked.kind, ScriptedDialogs::Shown::Question);
    QCOMPARE(asked.detail, QStringLiteral("No"));
    const QRegularExpression question(QStringLiteral("^The MP4 files need about [0-9.]+ [kM]B, but %1 has only 16.4 kB "
                                                     "free.\r\n\r\nConvert anyway\\?$")
                                          .arg(QRegularExpression::escape(small)));
    QVERIFY2(question.match(asked.text).hasMatch(), qPrintable(asked.text));
    QVERIFY(!window.form.conversionRunning());
    QCOMPARE(QDir(small).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());

    // Yes: the run starts, asked once.
    window.dialogs.yesNoAnswers.enqueue(true);
    window.startConverting();
    QCOMPARE(window.dialogs.texts(ScriptedDialogs::Shown::Question).size(), 2);
    QCOMPARE(window.dialogs.messages().size(), 1);
}

QTEST_MAIN(TestListSummary)
#include "test_listsummary.moc"
