#pragma once

#include "common/Failure.h"

#include <QCoreApplication>
#include <QString>
#include <exception>
#include <functional>
#include <utility>

// Where a failure happened, as the error dialog names it: what the user was doing, in words
// ("Start Converting", "reading the bitrate of a file"), for the procedure of that module.
QString locationText(const QString& module, const QString& procedure);

// The error dialog's text: description, CR LF, "Where: " with the program, its version, the
// location and "step " with the number, CR CR, what to do, then any extra text.
QString composeErrorMessage(const QString& description, const QString& location, int line, const QString& extra = {});

// Shows the error dialog through the dialogs seam and returns when it was closed, unless another
// is open: then it is shown after that one. From a worker thread it is shown on the program's main
// thread, and the worker goes on at once.
void showErrorDialog(const QString& description, const QString& location, int line, const QString& extra = {});

// Where a failure of a numbered step goes instead of the error dialog: converting without a
// window keeps it with the source it concerns.
using FailureSink = std::function<void(const QString& description)>;

// The report-and-continue rule of a user-facing procedure. Each numbered statement runs through
// step(); a failure in it is reported with the procedure's location and that number, and the
// procedure goes on with its next statement. Numbers are counted from 100 in steps of 2.
class ReportingProcedure {
public:
    // Failures are shown in the error dialog, or handed to sink when one is given.
    explicit ReportingProcedure(QString location, FailureSink sink = {})
        : m_location(std::move(location)), m_sink(std::move(sink))
    {}

    // Text added after what to do, computed when a failure is reported.
    void setExtraText(std::function<QString()> extra) { m_extra = std::move(extra); }

    // Runs one numbered statement. Returns false when it failed (and was reported).
    template <typename Statement>
    bool step(int line, Statement&& statement)
    {
        m_line = line;
        try {
            std::forward<Statement>(statement)();
            return true;
        } catch (const Failure& failure) {
            report(failure.description());
        } catch (const std::bad_alloc&) {
            report(QCoreApplication::translate("Failure", "Out of memory"));
        } catch (const std::exception& error) {
            report(QString::fromLocal8Bit(error.what()));
        }
        return false;
    }

    // Evaluates a numbered condition. A failed test is reported and counts as true, since the
    // procedure then goes on with the first statement inside the condition.
    template <typename Test>
    bool condition(int line, Test&& test)
    {
        bool result = true;
        step(line, [&] { result = std::forward<Test>(test)(); });
        return result;
    }

    int lastLine() const { return m_line; }
    const QString& location() const { return m_location; }

private:
    void report(const QString& description);

    QString m_location;
    FailureSink m_sink;
    std::function<QString()> m_extra;
    int m_line = 0;
};

// For event procedures without a handler of their own that are reached straight from the event
// loop: a failure is reported with their location and line 0 instead of escaping into Qt.
template <typename Body>
void runUnguarded(const QString& location, Body&& body)
{
    ReportingProcedure procedure(location);
    procedure.step(0, std::forward<Body>(body));
}
