#include "common/ErrorReport.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>
#include <deque>
#include <iterator>

namespace {

// What the user was doing when a reporting procedure failed, in the words of the window (a
// button's caption) or of the work itself, so that a report says what went wrong without naming
// the code. Every reporting procedure has its row here.
struct ProcedureWords {
    const char* module;
    const char* procedure;
    const char* words;
};

constexpr ProcedureWords kProcedureWords[] = {
    {"Form1", "Form_Load", QT_TRANSLATE_NOOP("ErrorReport", "starting the program")},
    {"Form1", "PushButton1_Click", QT_TRANSLATE_NOOP("ErrorReport", "Add AVI File(s)")},
    {"Form1", "PushButton2_Click", QT_TRANSLATE_NOOP("ErrorReport", "Start Converting")},
    {"Form1", "PushButton3_Click", QT_TRANSLATE_NOOP("ErrorReport", "Add All AVI File(s) In Folder")},
    {"Form1", "PushButton4_Click", QT_TRANSLATE_NOOP("ErrorReport", "Help")},
    {"Form1", "PushButton5_Click", QT_TRANSLATE_NOOP("ErrorReport", "choosing the output folder")},
    {"Form1", "PushButton7_Click", QT_TRANSLATE_NOOP("ErrorReport", "Clear List")},
    {"Form1", "PushButton8_Click", QT_TRANSLATE_NOOP("ErrorReport", "Load Sample/Example Files")},
    {"Form1", "ListView1_OLEDragDrop", QT_TRANSLATE_NOOP("ErrorReport", "dropping files on the list")},
    {"Form1", "Option1_Click", QT_TRANSLATE_NOOP("ErrorReport", "choosing where results go")},
    {"Form1", "Option2_Click", QT_TRANSLATE_NOOP("ErrorReport", "choosing where results go")},
    {"Form1", "Text1_Change", QT_TRANSLATE_NOOP("ErrorReport", "typing the output folder")},
    {"Form1", "Slider1_Change", QT_TRANSLATE_NOOP("ErrorReport", "moving the quality slider")},
    {"Form1", "CheckBox1_Click", QT_TRANSLATE_NOOP("ErrorReport", "Skip files already converted")},
    {"Form1", "SpinBox1_Change", QT_TRANSLATE_NOOP("ErrorReport", "choosing how many files are converted at once")},
    {"AddFolder", "GetSubDirectories2016", QT_TRANSLATE_NOOP("ErrorReport", "looking through the subfolders of a folder")},
    {"Video", "GetBitrateOfAVI", QT_TRANSLATE_NOOP("ErrorReport", "reading the bitrate of a file")},
    {"Main", "Convert", QT_TRANSLATE_NOOP("ErrorReport", "converting from the command line")},
};

} // namespace

QString locationText(const QString& module, const QString& procedure)
{
    for (const ProcedureWords& row : kProcedureWords) {
        if (module == QLatin1String(row.module) && procedure == QLatin1String(row.procedure))
            return QCoreApplication::translate("ErrorReport", row.words);
    }
    // A procedure missing from the table: its name is still better than no place at all.
    return module + QLatin1Char('.') + procedure;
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
    static std::deque<QString> waiting;
    static bool showing = false;
    waiting.push_back(text);
    if (showing)
        return;
    showing = true;
    while (!waiting.empty()) {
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
    QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread())
        QMetaObject::invokeMethod(
            application, [text] { showOneAtATime(text); }, Qt::QueuedConnection);
    else
        showOneAtATime(text);
}

void ReportingProcedure::report(const QString& description)
{
    if (m_sink) {
        m_sink(description);
        return;
    }
    showErrorDialog(description, m_location, m_line, m_extra ? m_extra() : QString());
}
