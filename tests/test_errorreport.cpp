#include "ErrorTexts.h"
#include "ScriptedDialogs.h"
#include "common/AppInfo.h"
#include "common/ErrorReport.h"

#include <QtTest>

class TestErrorReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void composition_data();
    void composition();
    void namesNoAddressAndNoProcedure();
    void procedureWithoutWordsIsNamedAsInTheCode();
    void continuesAfterAFailedStep();
    void reportsTheLastNumberReached();
    void failedConditionEntersItsBody();
    void extraTextIsTakenAtTheMomentOfFailure();
    void applicationTitle_data();
    void applicationTitle();
};

using ErrorTexts::kWhatToDo;

using ErrorTexts::where;

void TestErrorReport::composition_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("expected");

    const QString starting = QStringLiteral("starting the program");
    QTest::newRow("standard") << "Type mismatch" << 132 << ""
                              << "Type mismatch\r\n" + where(starting, 132) + "\r\r" + kWhatToDo;
    QTest::newRow("empty description") << "" << 0 << ""
                                       << "\r\n" + where(starting, 0) + "\r\r" + kWhatToDo;
    QTest::newRow("probe extra") << "Overflow" << 132 << "\r\n\r\nf: /v/a.avi\r\nkbps: 40000 "
                                 << "Overflow\r\n" + where(starting, 132) + "\r\r" + kWhatToDo
            + "\r\n\r\nf: /v/a.avi\r\nkbps: 40000 ";
}

void TestErrorReport::composition()
{
    QFETCH(QString, description);
    QFETCH(int, line);
    QFETCH(QString, extra);
    QFETCH(QString, expected);
    QCOMPARE(composeErrorMessage(description, locationText(QStringLiteral("Form1"), QStringLiteral("Form_Load")), line, extra),
             expected);
}

void TestErrorReport::namesNoAddressAndNoProcedure()
{
    const QString message = composeErrorMessage(QStringLiteral("Overflow"),
                                                locationText(QStringLiteral("Form1"), QStringLiteral("PushButton2_Click")), 112);
    QVERIFY(!message.contains(QLatin1Char('@')));
    QVERIFY(!message.contains(QStringLiteral("http")));
    QVERIFY(!message.contains(QStringLiteral("_Click")));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(AppInfo::version()).hasMatch());
}

// The words of the window's procedures are the captions a user reads (test_window_language); a
// procedure of another module under the same name is not taken for the window's.
void TestErrorReport::procedureWithoutWordsIsNamedAsInTheCode()
{
    QCOMPARE(locationText(QStringLiteral("Video"), QStringLiteral("Form_Load")), QStringLiteral("Video.Form_Load"));
    QCOMPARE(locationText(QStringLiteral("Form1"), QStringLiteral("Form_Load")), QStringLiteral("starting the program"));
}

void TestErrorReport::continuesAfterAFailedStep()
{
    ScriptedDialogs dialogs;
    ReportingProcedure procedure(locationText(QStringLiteral("Form1"), QStringLiteral("PushButton7_Click")));
    QStringList ran;
    QVERIFY(!procedure.step(100, [&] {
        ran << QStringLiteral("first");
        throw Failure::overflow();
    }));
    QVERIFY(procedure.step(102, [&] { ran << QStringLiteral("second"); }));
    QCOMPARE(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY(dialogs.errors().first().startsWith(QStringLiteral("Overflow\r\n") + where(QStringLiteral("Clear List"), 100)
                                                + QStringLiteral("\r\r")));
}

void TestErrorReport::reportsTheLastNumberReached()
{
    ScriptedDialogs dialogs;
    runUnguarded(locationText(QStringLiteral("Form1"), QStringLiteral("Slider1_Change")),
                 [] { throw Failure(Failure::PathFileAccess, QStringLiteral("disk full")); });
    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY(dialogs.errors().first().contains(where(QStringLiteral("moving the quality slider"), 0) + QStringLiteral("\r\r")));
}

void TestErrorReport::failedConditionEntersItsBody()
{
    ScriptedDialogs dialogs;
    ReportingProcedure procedure(QStringLiteral("in X "));
    QVERIFY(procedure.condition(104, []() -> bool { throw Failure::typeMismatch(); }));
    QVERIFY(!procedure.condition(106, [] { return false; }));
    QCOMPARE(procedure.lastLine(), 106);
    QCOMPARE(dialogs.errors().size(), 1);
}

void TestErrorReport::extraTextIsTakenAtTheMomentOfFailure()
{
    ScriptedDialogs dialogs;
    ReportingProcedure procedure(locationText(QStringLiteral("Video"), QStringLiteral("GetBitrateOfAVI")));
    QString kbps;
    procedure.setExtraText([&] { return QStringLiteral("\r\nkbps: ") + kbps; });
    kbps = QStringLiteral("40000 ");
    procedure.step(132, [] { throw Failure::overflow(); });
    QVERIFY(dialogs.errors().first().endsWith(kWhatToDo + QStringLiteral("\r\nkbps: 40000 ")));
}

void TestErrorReport::applicationTitle_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short title whole") << "Clipwend"
                                       << "Clipwend";
    QTest::newRow("exactly 40") << QString(40, QLatin1Char('x')) << QString(40, QLatin1Char('x'));
    QTest::newRow("cut at last blanks until it fits") << "Clipwend the batch video converter for everyone at home"
                                                      << "Clipwend the batch video converter for";
    QTest::newRow("long without blanks stays") << QString(45, QLatin1Char('y')) << QString(45, QLatin1Char('y'));
}

void TestErrorReport::applicationTitle()
{
    QFETCH(QString, product);
    QFETCH(QString, expected);
    QCOMPARE(AppInfo::applicationTitleFor(product), expected);
}

QTEST_GUILESS_MAIN(TestErrorReport)
#include "test_errorreport.moc"
