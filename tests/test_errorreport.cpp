/*
 * Checks how error messages are built and shown. composeErrorMessage lays out a description, the
 * place, the advice and any extra text. ReportingProcedure runs numbered steps and conditions and
 * keeps going after one fails. runUnguarded reports what a call returns or throws, and a
 * StepFailure value is shown under its own procedure. stepsAreDistinct refuses a step number given
 * twice, and the application title is cut to fit 40 characters. Each test creates a
 * ScriptedDialogs before the code under test runs, and the test reads the dialog texts back from
 * it.
 */
#include "ErrorTexts.h"
#include "ScriptedDialogs.h"
#include "common/AppInfo.h"
#include "common/ErrorReport.h"

#include <QtTest>
#include <array>
#include <new>

// Lets these enums travel inside QVariant, which addColumn and QFETCH need for the IfTestFails
// column.
Q_DECLARE_METATYPE(Procedure)
Q_DECLARE_METATYPE(IfTestFails)

class TestErrorReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void composition_data();
    void composition();
    void namesNoAddressAndNoProcedure();
    void continuesAfterAFailedStep();
    void reportsTheLastNumberReached();
    void failedConditionGoesWhereTheCallerSays_data();
    void failedConditionGoesWhereTheCallerSays();
    void stepFailureCarriesItsPlaceAndExtraText();
    void stepNumbersOfAProcedureAreDistinct();
    void applicationTitle_data();
    void applicationTitle();
};

using ErrorTexts::kWhatToDo;

using ErrorTexts::where;

// Each row gives the parts and the whole text expected: the description, CRLF, the place from
// where(), two CRs, the advice, and then the extra text appended unchanged. An empty description
// still leaves the leading CRLF, and the extra text brings its own line breaks.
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
    // The expected texts use the words "starting the program", so
    // procedureWords(Procedure::StartProgram) must give those words.
    QCOMPARE(composeErrorMessage(description, procedureWords(Procedure::StartProgram), line, extra), expected);
}

// Step 112 of converting is placed with no extra text. The message must hold no "@", no "http" and
// no "_Click" handler name. The version must be three dot-separated numbers: "1.4.0" matches,
// "1.4" does not.
void TestErrorReport::namesNoAddressAndNoProcedure()
{
    const QString message = composeErrorMessage(QStringLiteral("Overflow"), procedureWords(Procedure::StartConverting), 112);
    QVERIFY(!message.contains(QLatin1Char('@')));
    QVERIFY(!message.contains(QStringLiteral("http")));
    QVERIFY(!message.contains(QStringLiteral("_Click")));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(AppInfo::version()).hasMatch());
}

void TestErrorReport::continuesAfterAFailedStep()
{
    ScriptedDialogs dialogs;
    ReportingProcedure procedure(Procedure::ClearList);
    QStringList ran;
    // The first step returns an overflow failure, so step() gives false, but the procedure is not
    // abandoned.
    QVERIFY(!procedure.step(Step{100}, [&]() -> Expected<void> {
        ran << QStringLiteral("first");
        return Failure::overflow();
    }));
    // A step whose callable returns nothing counts as a success.
    QVERIFY(procedure.step(Step{102}, [&] { ran << QStringLiteral("second"); }));
    QCOMPARE(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // Only the failed step shows a dialog, and it names "Clear List" at step 100.
    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY(dialogs.errors().first().startsWith(QStringLiteral("Overflow\r\n") + where(QStringLiteral("Clear List"), 100)
                                                + QStringLiteral("\r\r")));
}

void TestErrorReport::reportsTheLastNumberReached()
{
    ScriptedDialogs dialogs;
    // No step is ever passed here, so the place reported is step 0. The failure's own text, "disk
    // full", stands where the description would be.
    runUnguarded(Procedure::MoveQualitySlider,
                 []() -> Expected<void> { return Failure(Failure::PathFileAccess, QStringLiteral("disk full")); });
    // What escapes a statement is reported too, instead of reaching the event loop.
    runUnguarded(Procedure::MoveQualitySlider, [] { throw std::bad_alloc(); });
    QCOMPARE(dialogs.errors().size(), 2);
    QVERIFY(dialogs.errors().at(0).startsWith(QStringLiteral("disk full\r\n")
                                              + where(QStringLiteral("moving the quality slider"), 0)));
    QVERIFY(dialogs.errors().at(1).startsWith(QStringLiteral("Out of memory\r\n")));
}

// Each row pairs an IfTestFails choice with the answer condition() must give when the test
// callable itself fails.
void TestErrorReport::failedConditionGoesWhereTheCallerSays_data()
{
    QTest::addColumn<IfTestFails>("ifFails");
    QTest::addColumn<bool>("inside");
    QTest::newRow("goes inside") << IfTestFails::GoInside << true;
    QTest::newRow("stays outside") << IfTestFails::StayOutside << false;
}

void TestErrorReport::failedConditionGoesWhereTheCallerSays()
{
    QFETCH(IfTestFails, ifFails);
    QFETCH(bool, inside);
    ScriptedDialogs dialogs;
    ReportingProcedure procedure(Procedure::StartProgram);
    const auto failing = []() -> Expected<bool> { return Failure::typeMismatch(); };
    // The callable fails with a type mismatch, so the answer comes from ifFails and a dialog
    // naming step 104 is shown.
    QCOMPARE(procedure.condition(Step{104}, failing, ifFails), inside);
    // A test that works gives its own answer, whatever a failure would have given.
    QVERIFY(!procedure.condition(
        Step{106}, [] { return false; }, IfTestFails::GoInside));
    QVERIFY(procedure.condition(
        Step{108}, []() -> Expected<bool> { return true; }, IfTestFails::StayOutside));
    // lastStep follows each condition reached, including ones that succeeded, so it is 108 and not
    // 104.
    QCOMPARE(procedure.lastStep(), Step{108});
    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY(dialogs.errors().first().contains(where(QStringLiteral("starting the program"), 104)));
}

void TestErrorReport::stepFailureCarriesItsPlaceAndExtraText()
{
    // A worker's failure reaches the window as a value and is shown there with its own procedure
    // and step, whatever procedure the window was in.
    ScriptedDialogs dialogs;
    // Per the expected text below, TakeBitrate is step 132 of reading the bitrate. The extra text
    // is appended after the advice.
    showErrorDialog(StepFailure{Failure::overflow(), Procedure::ReadBitrate, ReadBitrateSteps::TakeBitrate,
                                QStringLiteral("\r\nkbps: 40000 ")});
    QCOMPARE(dialogs.errors(),
             QStringList{QStringLiteral("Overflow\r\n") + where(QStringLiteral("reading the bitrate of a file"), 132)
                         + QStringLiteral("\r\r") + kWhatToDo + QStringLiteral("\r\nkbps: 40000 ")});
}

void TestErrorReport::stepNumbersOfAProcedureAreDistinct()
{
    // Every table is checked as it compiles; the check itself refuses a number given twice.
    static_assert(stepsAreDistinct(std::array{Step{100}, Step{102}, Step{146}}));
    static_assert(!stepsAreDistinct(std::array{Step{100}, Step{146}, Step{102}, Step{146}}));
    QVERIFY(stepsAreDistinct(StartConvertingSteps::all));
    // This is false only if ProbeSource is itself step 142, so it pins that step's number.
    QVERIFY(!stepsAreDistinct(std::array{StartConvertingSteps::ProbeSource, Step{142}}));
}

// A title up to 40 characters stays whole. For the 55-character row, the title is cut at its last
// blank until it fits: 55 becomes 50 (dropping " home"), then 47 (" at"), then 38 (" everyone"),
// which fits. A 45-character title with no blanks has nowhere to cut, so it stays long.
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

// Runs the tests under a QCoreApplication with no widgets, since the dialogs are only recorded.
QTEST_GUILESS_MAIN(TestErrorReport)
#include "test_errorreport.moc"
