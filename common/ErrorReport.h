#pragma once

#include "common/Expected.h"
#include "common/Failure.h"
#include "common/ProcedureSteps.h"

#include <QCoreApplication>
#include <QString>
#include <exception>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

// What the user was doing, in the words the error dialog names it with: a button's caption
// ("Start Converting") or the work itself ("reading the bitrate of a file").
QString procedureWords(Procedure procedure);

// The error dialog's text: description, CR LF, "Where: " with the program, its version, the
// location and "step " with the number, CR CR, what to do, then any extra text.
QString composeErrorMessage(const QString& description, const QString& location, int line, const QString& extra = {});

// Shows the error dialog through the dialogs seam and returns when it was closed, unless another
// is open: then it is shown after that one. From a worker thread it is shown on the program's main
// thread, and the worker goes on at once.
void showErrorDialog(const QString& description, const QString& location, int line, const QString& extra = {});

// A failure at a numbered step of a procedure, as a worker hands it to the window's edge.
struct StepFailure {
    Failure failure;
    Procedure procedure;
    Step step;
    // Added after what to do (the probe names the source and the bitrate text read so far).
    QString extra = {};
};

// The error dialog for failure, as showErrorDialog shows it.
void showErrorDialog(const StepFailure& failure);

// Where a failure of a numbered step goes instead of the error dialog: converting without a
// window keeps it with the source it concerns.
using FailureSink = std::function<void(const QString& description)>;

// What a numbered condition whose test failed does: the procedures' rule goes on with the first
// statement inside it; where that would act on what could not be tested, it stays outside.
enum class IfTestFails { GoInside, StayOutside };

// The report-and-continue rule of a user-facing procedure at the window's edge. Each numbered
// statement runs through step(); a failure in it is reported with the procedure and that step,
// and the procedure goes on with its next statement.
class ReportingProcedure {
public:
    // Failures are shown in the error dialog, or handed to sink when one is given.
    explicit ReportingProcedure(Procedure procedure, FailureSink sink = {}) : m_procedure(procedure), m_sink(std::move(sink)) {}

    // Runs one numbered statement: it returns nothing, or an Expected whose failure is reported.
    // Returns false when it failed (and was reported).
    template <typename Statement>
    bool step(Step step, Statement&& statement)
    {
        m_step = step;
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Statement>>) {
                std::forward<Statement>(statement)();
                return true;
            } else {
                const auto result = std::forward<Statement>(statement)();
                if (result)
                    return true;
                report(result.failure().description());
            }
        } catch (const std::bad_alloc&) {
            report(QCoreApplication::translate("Failure", "Out of memory"));
        } catch (const std::exception& error) {
            report(QString::fromLocal8Bit(error.what()));
        }
        return false;
    }

    // Evaluates a numbered condition: test returns a bool, or an Expected<bool> whose failure is
    // reported. What a failed test gives is the caller's explicit choice.
    template <typename Test>
    bool condition(Step step, Test&& test, IfTestFails ifFails)
    {
        bool result = ifFails == IfTestFails::GoInside;
        this->step(step, [&]() -> Expected<void> {
            auto tested = std::forward<Test>(test)();
            if constexpr (std::is_same_v<decltype(tested), bool>) {
                result = tested;
            } else {
                if (!tested)
                    return tested.failure();
                result = *tested;
            }
            return {};
        });
        return result;
    }

    // Reports failure at step, as a failed statement there would.
    void report(Step step, const Failure& failure)
    {
        m_step = step;
        report(failure.description());
    }

    Step lastStep() const { return m_step; }
    Procedure procedure() const { return m_procedure; }

private:
    void report(const QString& description);

    Procedure m_procedure;
    FailureSink m_sink;
    Step m_step = kNoStep;
};

// For event procedures without a handler of their own that are reached straight from the event
// loop: a failure is reported with their procedure and step 0 instead of escaping into Qt.
template <typename Body>
void runUnguarded(Procedure procedure, Body&& body)
{
    ReportingProcedure reporting(procedure);
    reporting.step(kNoStep, std::forward<Body>(body));
}
