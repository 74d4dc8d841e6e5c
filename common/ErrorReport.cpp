/*
 * Turns a failure into the error dialog's text and shows it. procedureWords names what the user
 * was doing, and composeErrorMessage wraps the description in the location and advice.
 * showErrorDialog then moves the text to the main thread when needed and passes it to
 * showOneAtATime, which shows one dialog at a time. ReportingProcedure::report sends a description
 * either to its sink or into this same path, with the step it recorded last.
 */
#include "common/ErrorReport.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>
#include <deque>
#include <iterator>

QString procedureWords(Procedure procedure)
{
    // Words a user reads, never names of the code; the two ways of choosing where results go
    // read alike.
    switch (procedure) {
    case Procedure::StartProgram: return QCoreApplication::translate("ErrorReport", "starting the program");
    case Procedure::AddFiles: return QCoreApplication::translate("ErrorReport", "Add AVI File(s)");
    case Procedure::StartConverting: return QCoreApplication::translate("ErrorReport", "Start Converting");
    case Procedure::AddFolder: return QCoreApplication::translate("ErrorReport", "Add All AVI File(s) In Folder");
    case Procedure::OpenHelp: return QCoreApplication::translate("ErrorReport", "Help");
    case Procedure::ChooseOutputFolder: return QCoreApplication::translate("ErrorReport", "choosing the output folder");
    case Procedure::ClearList: return QCoreApplication::translate("ErrorReport", "Clear List");
    case Procedure::LoadSamples: return QCoreApplication::translate("ErrorReport", "Load Sample/Example Files");
    case Procedure::DropFiles: return QCoreApplication::translate("ErrorReport", "dropping files on the list");
    case Procedure::ChooseSaveToFolder:
    case Procedure::ChooseSaveBesideSource: return QCoreApplication::translate("ErrorReport", "choosing where results go");
    case Procedure::TypeOutputFolder: return QCoreApplication::translate("ErrorReport", "typing the output folder");
    case Procedure::MoveQualitySlider: return QCoreApplication::translate("ErrorReport", "moving the quality slider");
    case Procedure::ChooseSkipConverted: return QCoreApplication::translate("ErrorReport", "Skip files already converted");
    case Procedure::ChooseTrashSource: return QCoreApplication::translate("ErrorReport", "Move converted AVI files to the trash");
    case Procedure::ChooseFilesAtOnce:
        return QCoreApplication::translate("ErrorReport", "choosing how many files are converted at once");
    case Procedure::LookThroughSubfolders:
        return QCoreApplication::translate("ErrorReport", "looking through the subfolders of a folder");
    case Procedure::ReadBitrate: return QCoreApplication::translate("ErrorReport", "reading the bitrate of a file");
    case Procedure::ConvertFromCommandLine: return QCoreApplication::translate("ErrorReport", "converting from the command line");
    }
    // Reached only for a value outside the listed enumerators; the dialog then names no procedure.
    return {};
}

QString composeErrorMessage(const QString& description, const QString& location, int line, const QString& extra)
{
    return description + QStringLiteral("\r\n")
        + QCoreApplication::translate("ErrorReport", "Where: %1 %2, %3, step %4")
              .arg(AppInfo::productTitle(), AppInfo::version(), location, QString::number(line))
        + QStringLiteral("\r\r")
        + QCoreApplication::translate("ErrorReport",
                                      "What to do: press OK, and Clipwend goes on with its next step. Should this "
                                      "happen again, Ctrl+C copies this message for a report of the problem; Help "
                                      "(F1) opens the user guide.")
        + extra;
}

namespace {

// The error dialogs a run's workers report, shown on the window's thread one after another: a
// second failure waits for the first dialog to be closed, and the workers go on meanwhile.
void showOneAtATime(const QString& text)
{
    // State for the program's lifetime, never locked: only calls made on the thread that owns the
    // application reach it, except when no application exists.
    static std::deque<QString> waiting;
    static bool showing = false;
    waiting.push_back(text);
    // A call that arrives while showError has not yet returned only queues its text. The outer
    // loop below shows it once the open dialog closes, so dialogs never stack.
    if (showing)
        return;
    showing = true;
    while (!waiting.empty()) {
        // Copied out before pop_front, since a reference to the front would dangle once it is
        // removed.
        const QString next = waiting.front();
        waiting.pop_front();
        Dialogs::current().showError(next);
    }
    showing = false;
}

} // namespace

void showErrorDialog(const QString& description, const QString& location, int line, const QString& extra)
{
    const QString text = composeErrorMessage(description, location, line, extra);
    // Without an application object, the dialog is shown at once on the calling thread.
    QCoreApplication* application = QCoreApplication::instance();
    // The lambda holds its own copy of text, so it outlives the worker's frame. The worker returns
    // without waiting for the dialog.
    if (application && QThread::currentThread() != application->thread())
        QMetaObject::invokeMethod(
            application, [text] { showOneAtATime(text); }, Qt::QueuedConnection);
    else
        showOneAtATime(text);
}

void showErrorDialog(const StepFailure& failure)
{
    // Only the StepFailure form carries extra text into the message.
    showErrorDialog(failure.failure.description(), procedureWords(failure.procedure), failure.step.number, failure.extra);
}

void ReportingProcedure::report(const QString& description)
{
    // The sink gets the description alone; the procedure and step are not passed to it.
    if (m_sink) {
        m_sink(description);
        return;
    }
    showErrorDialog(description, procedureWords(m_procedure), m_step.number);
}
