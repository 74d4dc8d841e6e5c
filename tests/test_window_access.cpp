/*
 * Drives the main window as users with other needs meet it: text contrast under the light, dark
 * and switched palettes, the same check on message boxes, accessible names, roles, values and
 * descriptions for screen readers, and the keyboard shortcuts. Each test creates its TempSettings
 * and ScriptedDialogs before the MainWindow and calls startUp, so stored settings and dialogs come
 * from the test instead of the desktop. Tests that change the palette create a DesktopLook first,
 * so it is destroyed last, after the window. darkPalette supplies the dark desktop,
 * textAndBackground picks the colour pair a control is read in, QuietDesktop keeps a real run away
 * from desktop services, and buttonHeard condenses what a screen reader gets from the run button.
 */
#include "RunEnd.h"
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "VideoFixtures.h"
#include "WindowControls.h"
#include "app/ui/DesktopSession.h"
#include "app/ui/MainWindow.h"
#include "common/AppInfo.h"
#include "common/ErrorReport.h"
#include "common/ui/QtDialogs.h"
#include "common/ui/ReadableColours.h"
#include "filelist/FileListModel.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using WindowControls::accessibleOf;
using WindowControls::captionOf;
using WindowControls::controlsOf;
using WindowControls::DesktopLook;

namespace {

QPalette darkPalette()
{
    // A dark desktop: grey surfaces, a darker base for entry fields and lists, white text, a blue
    // highlight, and grey for disabled text.
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    for (auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
        dark.setColor(role, window);
    dark.setColor(QPalette::Base, base);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        dark.setColor(role, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    // setColor without a group changes every colour group, so the disabled greys are set last and
    // override only the Disabled group.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(0x9a, 0x9a, 0x9a));
    return dark;
}

// The colours a control's text is drawn in and drawn on. Labels, options and frame titles have no
// background of their own: they sit on the window's.
std::pair<QColor, QColor> textAndBackground(QWidget* control, const QWidget& window)
{
    // The control's own palette is used, not the window's, so a control that overrides its colours
    // is checked in them.
    const QPalette& p = control->palette();
    if (qobject_cast<QPushButton*>(control))
        return {p.color(QPalette::ButtonText), p.color(QPalette::Button)};
    // Entry fields, item views and progress bars draw their text on the Base colour instead of the
    // window background.
    if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractItemView*>(control) || qobject_cast<QProgressBar*>(control))
        return {p.color(QPalette::Text), p.color(QPalette::Base)};
    // Every other control is taken to draw WindowText directly on the window's background.
    return {p.color(QPalette::WindowText), window.palette().color(QPalette::Window)};
}

// A desktop that keeps nothing awake and tells nothing, so a run asks no real service.
class QuietDesktop final : public DesktopSession {
public:
    // Returns no lock, so a run holds nothing awake.
    std::unique_ptr<AwakeLock> keepAwake(const QString&) override { return nullptr; }
    // Notifications are dropped, so a finished run shows nothing outside the window.
    void notify(const QString&, const QString&) override {}
};

// What a screen reader hears of the button that starts and stops a run.
QString buttonHeard(MainWindow& form)
{
    // The name and the description are joined with '|', so a single startsWith can check both in
    // order.
    QAccessibleInterface* button = accessibleOf(form.runButton);
    return button->text(QAccessible::Name) + QLatin1Char('|') + button->text(QAccessible::Description);
}

} // namespace

// The window as every user meets it: under a dark palette, and with a screen reader or only a
// keyboard.
class TestWindowAccess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTextReadsUnderThePalette_data();
    void everyTextReadsUnderThePalette();
    void dialogsReadUnderADarkPalette_data();
    void dialogsReadUnderADarkPalette();
    void controlsHaveTheirAccessibleNames_data();
    void controlsHaveTheirAccessibleNames();
    void everyControlIsNamed();
    void sliderValueIsSpokenAndShownWhileItMoves();
    void windowIsAWindow();
    void progressIsSpokenWithItsText();
    void runButtonSaysWhatItDoes();
    void shortcutsPressTheirButtons_data();
    void shortcutsPressTheirButtons();
};

void TestWindowAccess::everyTextReadsUnderThePalette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("switchedWhileOpen");
    // Under a light desktop the window keeps its white design.
    QTest::newRow("light desktop keeps the white design") << false << false;
    QTest::newRow("dark desktop") << true << false;
    QTest::newRow("desktop turns dark while the window is open") << true << true;
}

// Each control returned by controlsOf must reach the readable contrast in its text and background
// colours.
void TestWindowAccess::everyTextReadsUnderThePalette()
{
    QFETCH(bool, dark);
    QFETCH(bool, switchedWhileOpen);
    // Declared first, so it is destroyed after the window, settings and dialogs. The palette set
    // below goes no further than this test.
    DesktopLook restore;
    TempSettings settings;
    ScriptedDialogs dialogs;
    const QPalette desktop = dark ? darkPalette() : QApplication::style()->standardPalette();
    // In the switched row the window starts under the standard palette and the dark one arrives
    // after startUp. The window then has to follow a change while it is open.
    QApplication::setPalette(switchedWhileOpen ? QApplication::style()->standardPalette() : desktop);
    MainWindow form;
    form.startUp();
    if (switchedWhileOpen)
        QApplication::setPalette(desktop);

    if (!dark)
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));
    for (QWidget* control : controlsOf(form)) {
        const auto [text, background] = textAndBackground(control, form);
        // The ratio is compared with the shared threshold kReadableContrast. The failure message
        // names the class, the caption, both colours, and the ratio to two decimals.
        const double ratio = ReadableColours::contrastRatio(text, background);
        QVERIFY2(ratio >= ReadableColours::kReadableContrast,
                 qPrintable(QStringLiteral("%1 \"%2\": %3 on %4, contrast %5")
                                .arg(QString::fromLatin1(control->metaObject()->className()), captionOf(control), text.name(),
                                     background.name())
                                .arg(ratio, 0, 'f', 2)));
    }
}

void TestWindowAccess::dialogsReadUnderADarkPalette_data()
{
    QTest::addColumn<bool>("error");
    QTest::newRow("final message") << false;
    QTest::newRow("error dialog") << true;
}

// Opens a final message or an error dialog under the dark palette, and checks each label that
// shows text and each button in it for readable contrast.
void TestWindowAccess::dialogsReadUnderADarkPalette()
{
    QFETCH(bool, error);
    DesktopLook restore;
    QApplication::setPalette(darkPalette());
    QtDialogs dialogs;
    int labelsChecked = 0;
    // showError and showMessage block until the box closes. The zero-delay timer runs inside the
    // box's own event loop, checks it there, and closes it so the call returns.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        const QColor background = box->palette().color(QPalette::Window);
        for (QLabel* label : box->findChildren<QLabel*>()) {
            // A label without text, such as one that shows only an icon, has nothing to read and
            // is passed over.
            if (label->text().isEmpty())
                continue;
            const double ratio = ReadableColours::contrastRatio(label->palette().color(QPalette::WindowText), background);
            QVERIFY2(ratio >= ReadableColours::kReadableContrast, qPrintable(label->text()));
            ++labelsChecked;
        }
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            const QPalette& p = button->palette();
            QVERIFY(ReadableColours::contrastRatio(p.color(QPalette::ButtonText), p.color(QPalette::Button))
                    >= ReadableColours::kReadableContrast);
        }
        // Closing the box ends its event loop, so the showError or showMessage call below returns.
        box->close();
    });
    if (error)
        dialogs.showError(composeErrorMessage(QStringLiteral("Overflow"), QStringLiteral("starting the program"), 132));
    else
        dialogs.showMessage(QStringLiteral("Done."));
    // At least one label must have been checked. This proves that the timer found the box and that
    // the box has readable text.
    QVERIFY(labelsChecked > 0);
}

void TestWindowAccess::controlsHaveTheirAccessibleNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    // Keys are the names controlsOf uses for controls. The second column is the accessible name a
    // screen reader announces.
    QTest::newRow("output folder box") << "Text1"
                                       << "Output folder";
    QTest::newRow("\"...\"") << "PushButton5"
                             << "Choose output folder";
    QTest::newRow("file list") << "ListView1"
                               << "AVI files to convert";
    QTest::newRow("quality slider") << "Slider1"
                                    << "MP4 quality";
    // The start button has no separate accessible name, so its caption serves as its name.
    QTest::newRow("start button by its caption") << "PushButton2"
                                                 << "Start Converting";
    QTest::newRow("progress bar") << "ProgressBar1"
                                  << "Conversion progress";
}

void TestWindowAccess::controlsHaveTheirAccessibleNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    // A key that controlsOf does not know yields a null control rather than a missing row.
    QCOMPARE(accessibleOf(controlsOf(form).value(control))->text(QAccessible::Name), name);
}

void TestWindowAccess::everyControlIsNamed()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    // No control may be announced without a name. A failure reports the control's class.
    for (QWidget* control : controlsOf(form))
        QVERIFY2(!accessibleOf(control)->text(QAccessible::Name).isEmpty(), control->metaObject()->className());
    // The list's hint reaches a screen reader, not only a mouse resting on the list.
    QVERIFY(accessibleOf(form.fileListView)
                ->text(QAccessible::Description)
                .startsWith(QStringLiteral("Drag and drop files or folders here.")));
}

void TestWindowAccess::sliderValueIsSpokenAndShownWhileItMoves()
{
    TempSettings settings;
    // A stored quality of 40 is shown as "40%" when the window starts.
    settings.preset(QStringLiteral("Slider1"), QStringLiteral("40"));
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    QCOMPARE(form.qualityValueLabel->text(), QStringLiteral("40%"));

    // One Right arrow step moves the slider by 1. The accessible value and the visible label must
    // both show 41 at once, not only after the key is released.
    QTest::keyClick(form.qualitySlider, Qt::Key_Right);
    QAccessibleInterface* slider = accessibleOf(form.qualitySlider);
    QVERIFY(slider->valueInterface());
    QCOMPARE(slider->valueInterface()->currentValue().toInt(), 41);
    QCOMPARE(form.qualityValueLabel->text(), QStringLiteral("41%"));
    QVERIFY(!slider->text(QAccessible::Description).isEmpty());
}

void TestWindowAccess::windowIsAWindow()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    // The window itself must be announced as a window.
    QCOMPARE(accessibleOf(&form)->role(), QAccessible::Window);
}

void TestWindowAccess::progressIsSpokenWithItsText()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    // The progress text includes a file name that begins with a percentage, the file's share, its
    // position in the list and the time left. A screen reader has to get all of it unchanged.
    const QString text = QStringLiteral("100% pure.avi: 45 % \u00b7 3 of 20 \u00b7 1:10 left");
    form.setProgressText(text);
    form.setProgressValue(45);
    QAccessibleInterface* bar = accessibleOf(form.runProgressBar);
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Conversion progress"));
    QCOMPARE(bar->text(QAccessible::Description), text);
    // The bar's value moves apart from its text, and a screen reader gets both.
    QCOMPARE(bar->valueInterface()->currentValue().toInt(), 45);
}

void TestWindowAccess::runButtonSaysWhatItDoes()
{
    QTemporaryDir data;
    const QString source = data.filePath(QStringLiteral("clip.avi"));
    QVERIFY(VideoFixtures::makeAvi(source));
    TempSettings settings;
    ScriptedDialogs dialogs;
    // Declared before the form, so it outlives the window that uses it.
    QuietDesktop desktop;
    MainWindow form;
    form.startUp();
    form.setDesktopSession(&desktop);
    form.fileList().addRow(source);
    // With results saved beside the source, the run needs no output folder, so the click actually
    // converts.
    form.saveBesideSourceOption->click();
    const QString beforeRun = buttonHeard(form);
    // Before the run the button announces itself as the start button and explains what it will do.
    QVERIFY(beforeRun.startsWith(QStringLiteral("Start Converting|Converts every file")));

    QString duringRun;
    QTimer watch;
    // The zero-interval timer fires on every pass of the event loop. It records what the button
    // says the first time the run is seen as running.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (duringRun.isEmpty() && form.conversionRunning())
            duringRun = buttonHeard(form);
    });
    watch.start(0);
    QString atFinalMessage;
    // The final message is shown once the run has ended. At that point the button has to be back
    // to starting, even if the message stays open for a long time.
    dialogs.onMessage = [&] { atFinalMessage = buttonHeard(form); };
    CLICK_START_AND_WAIT(form);

    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Done.")});
    // During the run the same button announces itself as stop and explains that it will ask first.
    QVERIFY2(duringRun.startsWith(QStringLiteral("Stop Converting|Asks whether to stop")), qPrintable(duringRun));
    // The run has converted what it could before its final message, which may wait long.
    QCOMPARE(atFinalMessage, beforeRun);
    QCOMPARE(buttonHeard(form), beforeRun);
}

void TestWindowAccess::shortcutsPressTheirButtons_data()
{
    // Keys, modifiers and dialog kinds are stored as int, because that is how the test data
    // carries them. They are cast back when the key is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("typedInFolderBox");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");

    const int ctrl = Qt::ControlModifier;
    const QString noFiles = QStringLiteral("No files added.");
    // F1 opens the user guide found next to the program, as a file URL.
    QTest::newRow("F1 opens the user guide")
        << int(Qt::Key_F1) << 0 << false << int(ScriptedDialogs::Shown::Url)
        << QUrl::fromLocalFile(AppInfo::userGuidePath(QCoreApplication::applicationDirPath())).toString();
    // Ctrl+O opens the file dialog, which is recognised by its title.
    QTest::newRow("Ctrl+O adds files") << int(Qt::Key_O) << ctrl << false << int(ScriptedDialogs::Shown::Files)
                                       << QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files");
    // With an empty list, starting shows "No files added.", which proves that the start button was
    // pressed.
    QTest::newRow("Ctrl+Return starts converting")
        << int(Qt::Key_Return) << ctrl << false << int(ScriptedDialogs::Shown::Message) << noFiles;
    // The shortcut still starts the run while the output folder box has focus.
    QTest::newRow("Ctrl+Return while typing a folder")
        << int(Qt::Key_Return) << ctrl << true << int(ScriptedDialogs::Shown::Message) << noFiles;
    // Enter on the keypad carries KeypadModifier as well and must work the same way as Return.
    QTest::newRow("Ctrl+Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << false
                                              << int(ScriptedDialogs::Shown::Message) << noFiles;
}

void TestWindowAccess::shortcutsPressTheirButtons()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, typedInFolderBox);
    QFETCH(int, kind);
    QFETCH(QString, shown);
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    // Shortcuts reach only an active window, so the form is shown and the test waits until it is
    // active.
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget* target = typedInFolderBox ? static_cast<QWidget*>(form.outputFolderEdit) : form.fileListView;
    target->setFocus();

    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Exactly one text of the expected kind is shown, and it is the expected one.
    QCOMPARE(dialogs.texts(ScriptedDialogs::Shown::Kind(kind)), QStringList{shown});
}

QTEST_MAIN(TestWindowAccess)
#include "test_window_access.moc"
