// Captures the real program, started the way `clipwend` starts, into a PNG: the main window, or a
// message box that the program shows. Before capturing it can fill the list, set the output
// folder and press buttons, in the order given on the command line, as a user would.
//
// Usage (needs a display, e.g. under xvfb-run):
//   clipwend_screenshot [--dark] [--add FILE]... [--folder DIR] [--click CAPTION]...
//                       [--message START | --window-after START]
//                       [--bar-reads TEXT] [--list-shows PATTERN]... OUTPUT.png
//
// --dark gives the desktop a dark palette, as a dark desktop theme does. With --bar-reads or
// --list-shows the window is captured during a run, once its progress bar's text contains TEXT and
// the PATTERNs (regular expressions) each match the state of a row of its own in the list; the
// run's converters are stopped afterwards.
//
// With --message the first message box whose text starts with START is captured; with
// --window-after that box is answered and the window behind it captured. Any other box shown
// before it is answered with its escape button (OK, No) and named on stderr, so the program goes
// on the way it would for a user who dismissed it.
#include "app/ui/Application.h"
#include "app/ui/MainWindow.h"
#include "convert/ChildProcess.h"
#include "filelist/FileListModel.h"
#include "filelist/ui/FileListView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr int kSettleMs = 500;            // fonts and style settle before a capture
constexpr int kMessageTimeoutMs = 120000; // a run over the samples ends well before this

using Step = std::function<void(MainWindow&)>;

struct Plan {
    QList<Step> steps;
    QString messageStart; // empty: capture the window
    bool windowAfterMessage = false;
    // Either not empty: capture the window during the run, once the bar reads barText and every
    // pattern matches some row's state.
    QString barText;
    QList<QRegularExpression> rowStates;
    bool dark = false;
    QString output;
};

[[noreturn]] void finish(int status)
{
    std::fflush(nullptr);
    ::_exit(status); // like the program's own close: no handler of a running procedure goes on
}

void saveOrFail(QWidget& widget, const QString& output) { finish(widget.grab().save(output) ? 0 : 1); }

void clickButton(MainWindow& window, const QString& caption)
{
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == caption) {
            button->click();
            return;
        }
    }
    std::fprintf(stderr, "no button captioned \"%s\"\n", qPrintable(caption));
    finish(2);
}

bool parse(const QStringList& args, Plan& plan)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--add") && hasValue) {
            const QString path = args[++i];
            plan.steps.append([path](MainWindow& window) { window.fileList().addRow(path); });
        } else if (arg == QLatin1String("--folder") && hasValue) {
            const QString folder = args[++i];
            plan.steps.append([folder](MainWindow& window) { window.outputFolderEdit->setText(folder); });
        } else if (arg == QLatin1String("--click") && hasValue) {
            const QString caption = args[++i];
            plan.steps.append([caption](MainWindow& window) { clickButton(window, caption); });
        } else if (arg == QLatin1String("--dark")) {
            plan.dark = true;
        } else if (arg == QLatin1String("--bar-reads") && hasValue) {
            plan.barText = args[++i];
        } else if (arg == QLatin1String("--list-shows") && hasValue) {
            plan.rowStates.append(QRegularExpression(args[++i]));
            if (!plan.rowStates.last().isValid())
                return false;
        } else if ((arg == QLatin1String("--message") || arg == QLatin1String("--window-after")) && hasValue) {
            plan.windowAfterMessage = arg == QLatin1String("--window-after");
            plan.messageStart = args[++i];
        } else if (!arg.startsWith(QLatin1String("--")) && plan.output.isEmpty()) {
            plan.output = arg;
        } else {
            return false;
        }
    }
    return !plan.output.isEmpty();
}

// The text and the answering button of a box: a plain message box, or the scrolling one that
// messages use.
QString textOf(QWidget* box)
{
    if (auto* message = qobject_cast<QMessageBox*>(box))
        return message->text();
    auto* label = box->findChild<QLabel*>(QStringLiteral("MessageText"));
    return label ? label->text() : QString();
}

QAbstractButton* answerOf(QWidget* box)
{
    if (auto* message = qobject_cast<QMessageBox*>(box))
        return message->button(QMessageBox::No) ? message->button(QMessageBox::No) : message->button(QMessageBox::Ok);
    auto* buttons = box->findChild<QDialogButtonBox*>();
    return buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
}

// Looks at the modal box in front every tick: the one wanted (if any) is captured, or answered
// and the window behind it captured; any other is dismissed, so no box left over from start-up or
// a step holds the capture up.
void watchMessageBoxes(const Plan& plan, const std::function<QWidget*()>& window)
{
    const QString wanted = plan.messageStart;
    const QString output = plan.output;
    const bool windowAfter = plan.windowAfterMessage;
    auto* tick = new QTimer(qApp);
    QObject::connect(tick, &QTimer::timeout, [tick, wanted, output, windowAfter, window] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box->property("clipwendSeen").toBool())
            return;
        box->setProperty("clipwendSeen", true);
        if (!wanted.isEmpty() && textOf(box).startsWith(wanted)) {
            tick->stop();
            if (!windowAfter) {
                QTimer::singleShot(kSettleMs, box, [box, output] { saveOrFail(*box, output); });
                return;
            }
            if (QAbstractButton* answer = answerOf(box))
                answer->click();
            QTimer::singleShot(kSettleMs, qApp, [window, output] { saveOrFail(*window(), output); });
            return;
        }
        std::fprintf(stderr, "dismissed a box: %s\n", qPrintable(textOf(box)));
        if (QAbstractButton* answer = answerOf(box))
            answer->click();
    });
    tick->start(100);
    if (wanted.isEmpty())
        return;
    QTimer::singleShot(kMessageTimeoutMs, qApp, [wanted] {
        std::fprintf(stderr, "no message box starting with \"%s\" appeared\n", qPrintable(wanted));
        finish(3);
    });
}

// A dark desktop theme's colours: light text on dark grey.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(45, 45, 48), base(30, 30, 30), text(230, 230, 230), button(60, 60, 64);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor(38, 110, 200));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// Whether the patterns, in their order, each match the state of a row of its own, as the list shows
// it: two patterns for "Converting" need two rows converting.
bool listShows(const MainWindow& window, const QList<QRegularExpression>& patterns)
{
    const QAbstractItemModel& model = *window.fileListView->model();
    QList<bool> taken(model.rowCount(), false);
    return std::all_of(patterns.begin(), patterns.end(), [&](const QRegularExpression& pattern) {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (!taken[row] && pattern.match(model.index(row, FileListModel::StateColumn).data().toString()).hasMatch())
                return taken[row] = true;
        }
        return false;
    });
}

// Captures the window during its run once the bar and the list read as planned; the run's
// converters are stopped first, so none writes on after the capture.
void watchRun(MainWindow& window, const Plan& plan)
{
    auto* tick = new QTimer(&window);
    const QString text = plan.barText;
    const QList<QRegularExpression> rowStates = plan.rowStates;
    const QString output = plan.output;
    QObject::connect(tick, &QTimer::timeout, &window, [tick, &window, text, rowStates, output] {
        if (!window.runProgressBar->text().contains(text) || !listShows(window, rowStates))
            return;
        tick->stop();
        window.repaint();
        const bool saved = window.grab().save(output);
        ChildProcess::stopAllAndWait(2000);
        finish(saved ? 0 : 1);
    });
    tick->start(100);
    QTimer::singleShot(kMessageTimeoutMs, &window, [text] {
        std::fprintf(stderr, "the bar and the list never read as asked (bar: \"%s\")\n", qPrintable(text));
        finish(3);
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    Plan plan;
    if (!parse(QCoreApplication::arguments(), plan)) {
        std::fprintf(stderr,
                     "usage: %s [--dark] [--add FILE]... [--folder DIR] [--click CAPTION]... "
                     "[--message START | --window-after START] [--bar-reads TEXT] [--list-shows PATTERN]... OUTPUT.png\n",
                     argv[0]);
        return 2;
    }
    if (plan.dark) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(darkPalette());
    }
    // Armed before start-up, so a box that the window's load step shows is seen too.
    QPointer<MainWindow> shown;
    watchMessageBoxes(plan, [&shown]() -> QWidget* { return shown.data(); });

    const bool duringRun = !plan.barText.isEmpty() || !plan.rowStates.isEmpty();
    return runClipwend(application, [&plan, &shown, duringRun](MainWindow& window) {
        shown = &window;
        QTimer::singleShot(kSettleMs, &window, [&plan, &window, duringRun] {
            if (duringRun)
                watchRun(window, plan);
            for (const Step& step : plan.steps)
                step(window);
            if (plan.messageStart.isEmpty() && !duringRun)
                QTimer::singleShot(kSettleMs, &window, [&plan, &window] { saveOrFail(window, plan.output); });
        });
    });
}
