#include "ScriptedDialogs.h"
#include "common/AppInfo.h"
#include "common/ErrorReport.h"

#include <QtTest>

class TestErrorReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void composition_data();
    void composition();
    void continuesAfterAFailedStep();
    void reportsTheLastNumberReached();
    void failedConditionEntersItsBody();
    void extraTextIsTakenAtTheMomentOfFailure();
    void applicationTitle_data();
    void applicationTitle();
};

void TestErrorReport::composition_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("expected");

    const QString loc = QStringLiteral("in Mivoro2021/08/31.Form1.Form_Load ");
    QTest::newRow("standard") << "Type mismatch" << 132 << ""
                              << "Type mismatch\r\nin Mivoro2021/08/31.Form1.Form_Load at line 132\r\r"
                                 "Please email screenshot of this message to support@veltrane.example";
    QTest::newRow("empty description") << "" << 0 << ""
                                       << "\r\nin Mivoro2021/08/31.Form1.Form_Load at line 0\r\r"
                                          "Please email screenshot of this message to support@veltrane.example";
    QTest::newRow("probe extra") << "Overflow" << 132 << "\r\n\r\nf: /v/a.avi\r\nkbps: 40000 "
                                 << "Overflow\r\nin Mivoro2021/08/31.Form1.Form_Load at line 132\r\r"
                                    "Please email screenshot of this message to support@veltrane.example"
                                    "\r\n\r\nf: /v/a.avi\r\nkbps: 40000 ";
}

void TestErrorReport::composition()
{
    QFETCH(QString, description);
    QFETCH(int, line);
    QFETCH(QString, extra);
    QFETCH(QString, expected);
    QCOMPARE(ComposeErrorMessage(description, LocationText(QStringLiteral("Form1"), QStringLiteral("Form_Load")), line, extra),
             expected);
}

void TestErrorReport::continuesAfterAFailedStep()
{
    ScriptedDialogs dialogs;
    ReportingProcedure procedure(LocationText(QStringLiteral("Form1"), QStringLiteral("PushButton7_Click")));
    QStringList ran;
    QVERIFY(!procedure.step(100, [&] {
        ran << QStringLiteral("first");
        throw Failure::overflow();
    }));
    QVERIFY(procedure.step(102, [&] { ran << QStringLiteral("second"); }));
    QCOMPARE(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY(dialogs.errors().first().startsWith(
        QStringLiteral("Overflow\r\nin Mivoro2021/08/31.Form1.PushButton7_Click at line 100\r\r")));
}

void TestErrorReport::reportsTheLastNumberReached()
{
    ScriptedDialogs dialogs;
    RunUnguarded(LocationText(QStringLiteral("Form1"), QStringLiteral("Slider1_Change")),
                 [] { throw Failure(Failure::PathFileAccess, QStringLiteral("disk full")); });
    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY(dialogs.errors().first().contains(QStringLiteral("Slider1_Change at line 0\r\r")));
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
    ReportingProcedure procedure(LocationText(QStringLiteral("Video"), QStringLiteral("GetBitrateOfAVI")));
    QString kbps;
    procedure.setExtraText([&] { return QStringLiteral("\r\nkbps: ") + kbps; });
    kbps = QStringLiteral("40000 ");
    procedure.step(132, [] { throw Failure::overflow(); });
    QVERIFY(dialogs.errors().first().endsWith(QStringLiteral("support@veltrane.example\r\nkbps: 40000 ")));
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
    QCOMPARE(AppInfo::ApplicationTitleFor(product), expected);
}

QTEST_GUILESS_MAIN(TestErrorReport)
#include "test_errorreport.moc"
