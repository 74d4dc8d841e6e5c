/*
 * Tests the main window against throwaway settings and recorded dialogs. It covers first-run
 * defaults and the keys they write, restored and badly stored values, settings that cannot be
 * written, pointer rules, folder browsing, the help page, closing, and the window's size, growth
 * and fit on the screen. Every test that builds a MainWindow creates its TempSettings and
 * ScriptedDialogs first, so what the window stores and every box it raises can be checked
 * afterwards. startUp loads the stored choices, and loadAndShow also shows the window and waits
 * until it is exposed.
 */
#include "ErrorTexts.h"
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "WindowControls.h"
#include "app/Help.h"
#include "app/ui/MainWindow.h"
#include "common/NativeNames.h"
#include "common/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The window as the user first sees it: loaded from the settings and on the screen.
bool loadAndShow(MainWindow& form)
{
    form.startUp();
    form.show();
    // Returns whether the window was exposed within QTest's wait, so callers can QVERIFY this
    // before measuring any geometry.
    return QTest::qWaitForWindowExposed(&form);
}

void moveMouseOver(QWidget* widget)
{
    // The move is placed at the widget's point (2,2), with the same point mapped to screen
    // coordinates, so the pointer rules react without a real mouse.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers the event at once, so the pointer can be read on the very next line.
    QApplication::sendEvent(widget, &move);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRunDefaultsAreShownAndStored();
    void storedChoicesAreRestored();
    void badStoredValuesAreReportedAndStartUpGoesOn_data();
    void badStoredValuesAreReportedAndStartUpGoesOn();
    void unwritableSettingsStillStart();
    void saveChoiceFollowsTheClickWhenItCannotBeStored();
    void pointerRulesNeverReplaceTheHourglass();
    void optionClicksWriteBothKeys();
    void browseForOutputFolder_data();
    void browseForOutputFolder();
    void helpOpensTheInstalledUserGuide();
    void helpSaysWhenTheUserGuideIsMissing();
    void helpOpensTheGuideBelowAFolderThatIsNotUtf8();
    void closingEndsTheProgram();
    void windowOpensAtItsDesignedSizeAndGrows();
    void windowPlaceIsRememberedAcrossRuns();
    void unreadableStoredPlaceKeepsTheOpeningSize();
    void windowFitsItsScreen_data();
    void windowFitsItsScreen();
    void storedSizeIsFittedToTheScreen_data();
    void storedSizeIsFittedToTheScreen();
};

void TestMainWindow::firstRunDefaultsAreShownAndStored()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    // With nothing stored, startup must raise no box and must write every default back; the writes
    // are checked at the end.
    form.startUp();

    QCOMPARE(dialogs.shown.size(), 0);
    QCOMPARE(form.windowTitle(), QStringLiteral("Clipwend"));
    QCOMPARE(form.qualitySlider->value(), 100);
    QCOMPARE(form.outputFolderEdit->text(), Paths::defaultOutputFolder());
    // The default folder ends with a slash, just like a folder chosen through browsing.
    QVERIFY(form.outputFolderEdit->text().endsWith(QLatin1Char('/')));
    QVERIFY(form.saveToFolderOption->isChecked());
    QVERIFY(!form.saveBesideSourceOption->isChecked());
    QVERIFY(form.outputFolderFrame->isEnabled());
    QVERIFY(form.hasCustomPointerImage()); // our HAND-M.CUR beside the binary is readable
    QVERIFY(!form.windowIcon().pixmap(32).isNull());

    // The stored values are text: the slider as a decimal number and each option as True or False.
    QCOMPARE(settings.stored(QStringLiteral("Slider1")).toString(), QStringLiteral("100"));
    QCOMPARE(settings.stored(QStringLiteral("Text1")).toString(), Paths::defaultOutputFolder());
    QCOMPARE(settings.stored(QStringLiteral("Option1")).toString(), QStringLiteral("True"));
    QCOMPARE(settings.stored(QStringLiteral("Option2")).toString(), QStringLiteral("False"));
}

void TestMainWindow::storedChoicesAreRestored()
{
    TempSettings settings;
    // Every stored choice differs from its default, so each restored control shows that the value
    // was read.
    settings.preset(QStringLiteral("Slider1"), QStringLiteral("40"));
    settings.preset(QStringLiteral("Text1"), QString());
    settings.preset(QStringLiteral("Option1"), QStringLiteral("False"));
    settings.preset(QStringLiteral("Option2"), QStringLiteral("True"));
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();

    QCOMPARE(dialogs.shown.size(), 0);
    QCOMPARE(form.qualitySlider->value(), 40);
    QCOMPARE(form.outputFolderEdit->text(), QString()); // an emptied box stays empty; the Desktop is only a default
    QVERIFY(!form.saveToFolderOption->isChecked());
    QVERIFY(form.saveBesideSourceOption->isChecked());
    // Saving beside the source disables the folder frame as soon as the value is restored, not
    // only after a click.
    QVERIFY(!form.outputFolderFrame->isEnabled());
}

void TestMainWindow::badStoredValuesAreReportedAndStartUpGoesOn_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("line");

    // Each row stores one bad value and gives the description and the line that the single error
    // box must show through ErrorTexts::where.
    QTest::newRow("slider not a number") << "Slider1"
                                         << "abc"
                                         << "Type mismatch" << 132;
    QTest::newRow("slider out of range") << "Slider1"
                                         << "250"
                                         << "Invalid property value" << 132;
    // Zero is refused with the same description as 250, so the slider's accepted range excludes
    // both.
    QTest::newRow("slider zero") << "Slider1"
                                 << "0"
                                 << "Invalid property value" << 132;
    QTest::newRow("option not a truth value") << "Option1"
                                              << "maybe"
                                              << "Type mismatch" << 140;
}

void TestMainWindow::badStoredValuesAreReportedAndStartUpGoesOn()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, description);
    QFETCH(int, line);

    TempSettings settings;
    // A good folder is stored beside the bad value, so the folder box can show that the steps
    // after the failure still ran.
    settings.preset(QStringLiteral("Text1"), QStringLiteral("/kept/"));
    settings.preset(key, value);
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();

    QCOMPARE(dialogs.errors(),
             QStringList{description + QStringLiteral("\r\n") + ErrorTexts::where(QStringLiteral("starting the program"), line)
                         + QStringLiteral("\r\r") + ErrorTexts::kWhatToDo});
    // The failed control keeps its initial state and later steps still ran.
    QCOMPARE(form.qualitySlider->value(), 100);
    QVERIFY(form.saveToFolderOption->isChecked());
    QVERIFY(form.outputFolderFrame->isEnabled());
    QCOMPARE(form.outputFolderEdit->text(), QStringLiteral("/kept/"));
    QCOMPARE(settings.stored(key).toString(), value); // nothing overwrote the bad value
}

void TestMainWindow::unwritableSettingsStillStart()
{
    TempSettings settings;
    // A plain file stands where the settings folder has to be created, so every settings write
    // fails.
    QFile blocker(settings.folder() + QStringLiteral("/Veltrane"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();

    // The sample list (recorded twice, as it stays empty), the slider, the folder box and the
    // option each tried to write; the first failure says that none of it is kept, and one box is
    // enough.
    const QStringList errors = dialogs.errors();
    QCOMPARE(errors.size(), 1);
    // The single box points at startup, although several writes failed.
    QVERIFY(errors[0].contains(ErrorTexts::where(QStringLiteral("starting the program"), 110)));
    QVERIFY(errors[0].contains(QStringLiteral("not reported again")));
    QVERIFY(form.outputFolderFrame->isEnabled());

    // A later change by the user neither ends the program nor repeats the box.
    form.qualitySlider->setValue(50);
    // The slider still takes the user's value although it cannot be stored.
    QCOMPARE(form.qualitySlider->value(), 50);
    QCOMPARE(dialogs.errors().size(), 1);
}

void TestMainWindow::saveChoiceFollowsTheClickWhenItCannotBeStored()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    QVERIFY(form.outputFolderFrame->isEnabled());
    // The settings folder becomes a file once the window is up: the next write fails.
    QVERIFY(QDir(settings.folder() + QStringLiteral("/Veltrane")).removeRecursively());
    QFile blocker(settings.folder() + QStringLiteral("/Veltrane"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The click must still move the folder frame with the visible choice while its write fails.
    form.saveBesideSourceOption->click();
    // The folder box goes with the choice the user sees, kept or not, and the box says why it is
    // not kept.
    QVERIFY(form.saveBesideSourceOption->isChecked());
    QVERIFY(!form.outputFolderFrame->isEnabled());
    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY(dialogs.errors().first().contains(ErrorTexts::where(QStringLiteral("choosing where results go"), 0)));
}

void TestMainWindow::pointerRulesNeverReplaceTheHourglass()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    form.show();

    // Buttons get the custom pointer, while labels and frames get the default one.
    moveMouseOver(form.addFilesButton);
    QCOMPARE(form.mousePointer(), int(CustomPointer));
    moveMouseOver(form.qualityMaxLabel);
    QCOMPARE(form.mousePointer(), int(DefaultPointer));
    moveMouseOver(form.browseOutputFolderButton);
    QCOMPARE(form.mousePointer(), int(CustomPointer));
    moveMouseOver(form.saveOptionFrame);
    QCOMPARE(form.mousePointer(), int(DefaultPointer));

    // Once the hourglass is set, moving over any control, even a button that normally shows the
    // custom pointer, leaves the hourglass in place, and the Qt cursor shape becomes the wait
    // cursor.
    form.setMousePointer(Hourglass);
    for (QWidget* w : {static_cast<QWidget*>(form.runButton), static_cast<QWidget*>(form.outputFolderEdit),
                       static_cast<QWidget*>(form.saveBesideSourceOption), static_cast<QWidget*>(&form)}) {
        moveMouseOver(w);
        QCOMPARE(form.mousePointer(), int(Hourglass));
    }
    QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
}

void TestMainWindow::optionClicksWriteBothKeys()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();

    // Each click writes both option keys, so after either click the stored pair matches the two
    // buttons.
    form.saveBesideSourceOption->click();
    QCOMPARE(settings.stored(QStringLiteral("Option1")).toString(), QStringLiteral("False"));
    QCOMPARE(settings.stored(QStringLiteral("Option2")).toString(), QStringLiteral("True"));
    QVERIFY(!form.outputFolderFrame->isEnabled());
    // The edit is disabled along with its frame, so the folder cannot be typed while it is not
    // used.
    QVERIFY(!form.outputFolderEdit->isEnabled());

    form.saveToFolderOption->click();
    QCOMPARE(settings.stored(QStringLiteral("Option1")).toString(), QStringLiteral("True"));
    QCOMPARE(settings.stored(QStringLiteral("Option2")).toString(), QStringLiteral("False"));
    QVERIFY(form.outputFolderFrame->isEnabled());

    // Clearing the box and moving the slider each write at once, with no further step needed.
    form.outputFolderEdit->clear();
    QCOMPARE(settings.stored(QStringLiteral("Text1")).toString(), QString());
    form.qualitySlider->setValue(75);
    QCOMPARE(settings.stored(QStringLiteral("Slider1")).toString(), QStringLiteral("75"));
}

void TestMainWindow::browseForOutputFolder_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedLastFolderDot");

    // A chosen folder is remembered without the trailing slash that the box adds, and root keeps
    // its single slash in both places. An empty answer means cancel, and both presets stay
    // unchanged.
    QTest::newRow("folder gets a trailing slash") << "/home/u/out"
                                                  << "/home/u/out/"
                                                  << "/home/u/out";
    QTest::newRow("root stays as it is") << "/"
                                         << "/"
                                         << "/";
    QTest::newRow("cancel changes nothing") << ""
                                            << "/before/"
                                            << "/remembered";
}

void TestMainWindow::browseForOutputFolder()
{
    QFETCH(QString, answer);
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedLastFolderDot);

    TempSettings settings;
    settings.preset(QStringLiteral("Text1"), QStringLiteral("/before/"));
    settings.preset(QStringLiteral("LastFolderDot"), QStringLiteral("/remembered"));
    ScriptedDialogs dialogs;
    // One queued answer for the single folder dialog that the click raises.
    dialogs.folderAnswers.enqueue(answer);
    MainWindow form;
    form.startUp();
    form.browseOutputFolderButton->click();

    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().text, QStringLiteral("Please select folder:"));
    QCOMPARE(dialogs.shown.first().detail, QString()); // the remembered folder no longer exists
    QCOMPARE(form.outputFolderEdit->text(), expectedText);
    QCOMPARE(settings.stored(QStringLiteral("Text1")).toString(), expectedText);
    QCOMPARE(settings.stored(QStringLiteral("LastFolderDot")).toString(), expectedLastFolderDot);
}

void TestMainWindow::helpOpensTheInstalledUserGuide()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    // Two clicks open the page twice with no box between them, and both are recorded as the same
    // file URL.
    form.helpButton->click();
    form.helpButton->click();
    // The guide is looked up in the folder of the running executable.
    const QString guide = QCoreApplication::applicationDirPath() + QStringLiteral("/user-guide.html");
    QCOMPARE(dialogs.texts(ScriptedDialogs::Shown::Url), QStringList(2, QUrl::fromLocalFile(guide).toString()));

    // The page the build made from the README: its sections for users, whole without a network.
    QFile page(guide);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QVERIFY(html.contains(QStringLiteral("<h3 id=\"help-and-errors\">Help and errors</h3>")));
    QVERIFY(html.contains(QStringLiteral("<h2 id=\"the-command-line\">")));
    // The pictures are inside the page, so it needs no file beside it.
    static const QRegularExpression finalMessagePicture(
        QStringLiteral("<img alt=\"The final message[^\"]*\" src=\"data:image/png;base64,"));
    QVERIFY(html.contains(finalMessagePicture));
    // The sections for developers and the benchmarks are left out of the user page.
    QVERIFY(!html.contains(QStringLiteral("id=\"for-developers\"")));
    QVERIFY(!html.contains(QStringLiteral("id=\"benchmarks\"")));
    // What a user does, not what a translator or a packager does.
    QVERIFY(!html.contains(QStringLiteral("update_translations")));
    QVERIFY(!html.contains(QStringLiteral("make package")));
}

void TestMainWindow::helpSaysWhenTheUserGuideIsMissing()
{
    QTemporaryDir installFolder;
    ScriptedDialogs dialogs;
    // The empty temporary folder has no user-guide.html, so no URL is opened and only the message
    // about the missing guide appears.
    Help::openHelpPageFrom(installFolder.path());
    QCOMPARE(dialogs.texts(ScriptedDialogs::Shown::Url), QStringList());
    QCOMPARE(dialogs.texts(ScriptedDialogs::Shown::Message),
             QStringList{QStringLiteral("The user guide is missing: there is no ") + installFolder.path()
                         + QStringLiteral("/user-guide.html. Installing Clipwend again brings it back.")});
}

// The guide is found by its name's bytes, and when no program can show it the user reads so.
void TestMainWindow::helpOpensTheGuideBelowAFolderThatIsNotUtf8()
{
    QTemporaryDir base;
    // The folder name ends in bytes that are not valid UTF-8. It is made with mkdir and open so
    // that these raw bytes reach the file system unchanged.
    const QByteArray folder = QFile::encodeName(base.path()) + "/Programme-\xe9t\xe9";
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    // O_EXCL makes creation fail if the file already exists, so the guide found later is the one
    // made here.
    const int guide = ::open((folder + "/user-guide.html").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(guide >= 0);
    ::close(guide);
    // NativeNames::decode turns the raw bytes into the QString the program would hold for this
    // folder.
    const QString installFolder = NativeNames::decode(folder);
    ScriptedDialogs dialogs;
    Help::openHelpPageFrom(installFolder);
    QCOMPARE(dialogs.messages(), QStringList());
    // The URL carries the raw byte percent-encoded, which shows that the guide was opened by the
    // bytes of its name.
    QCOMPARE(dialogs.texts(ScriptedDialogs::Shown::Url),
             QStringList{QStringLiteral("file://") + base.path() + QStringLiteral("/Programme-%E9t%E9/user-guide.html")});

    // openFails makes the recorder report that no program could start, and the user must then get
    // a message that names the guide.
    dialogs.openFails = true;
    Help::openHelpPageFrom(installFolder);
    QCOMPARE(dialogs.messages(),
             QStringList{QStringLiteral("No program could be started to open ") + installFolder
                         + QStringLiteral("/user-guide.html.")});
}

void TestMainWindow::closingEndsTheProgram()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    bool ended = false;
    // The flag is set only if closing reaches the callback given here.
    form.setEndProgram([&] { ended = true; });
    form.show();
    form.close();
    QVERIFY(ended);
}

void TestMainWindow::windowOpensAtItsDesignedSizeAndGrows()
{
    WindowControls::DesktopLook restore;
    // DesktopLook puts the application's look back when the test ends. The design font makes the
    // opening size exact.
    QApplication::setFont(QFont(QStringLiteral("Arial"), 9));
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    form.show();
    // The twips at the design font and 96 DPI: 15 twips to the pixel.
    QCOMPARE(form.logicalDpiX(), 96);
    // The opening size is also the minimum, while the maximum is far larger, so the window can
    // grow but cannot shrink.
    QCOMPARE(form.size(), QSize(536, 598));
    QCOMPARE(form.minimumSize(), form.size());
    QVERIFY(form.maximumWidth() > 2000 && form.maximumHeight() > 2000);

    // Controls are keyed by their form names, so each control's opening geometry can be compared
    // with its geometry after the resize.
    const QMap<QString, QWidget*> controls = WindowControls::controlsOf(form);
    QMap<QString, QRect> opening;
    for (auto it = controls.begin(); it != controls.end(); ++it)
        opening[it.key()] = it.value()->geometry();
    const QSize extra(140, 30);
    // The whole 140 by 30 must go to the list; QTRY waits for the layout to settle.
    form.resize(form.size() + extra);
    QTRY_COMPARE(form.fileListView->size(), opening[QStringLiteral("ListView1")].size() + extra);

    for (auto it = controls.begin(); it != controls.end(); ++it) {
        const QRect now = it.value()->geometry();
        // Only the list grows in height, and every control keeps or gains width.
        QVERIFY2(now.height() == opening[it.key()].height() || it.key() == QLatin1String("ListView1"), qPrintable(it.key()));
        QVERIFY2(now.width() >= opening[it.key()].width(), qPrintable(it.key()));
    }
    // What lies below the list moves down with it and keeps its distance to the window's bottom.
    QCOMPARE(form.runProgressBar->geometry().bottom(), opening[QStringLiteral("ProgressBar1")].bottom() + extra.height());
    // The quality frame lies below the list, so it moves down by the whole added height.
    QCOMPARE(form.qualityFrame->y(), opening[QStringLiteral("Frame1")].y() + extra.height());
    // The buttons side by side share the width and keep the gap between them.
    QCOMPARE(form.addFolderButton->x() - form.addFilesButton->geometry().right(),
             opening[QStringLiteral("PushButton3")].x() - opening[QStringLiteral("PushButton1")].right());
    // The right-hand button ends exactly where the list ends.
    QCOMPARE(form.addFolderButton->geometry().right(), form.fileListView->geometry().right());
    // The slider's end labels stay at its ends, the folder button at the end of the folder box.
    QCOMPARE(form.qualityMaxLabel->x() - form.qualitySlider->geometry().right(),
             opening[QStringLiteral("Label1")].x() - opening[QStringLiteral("Slider1")].right());
    QCOMPARE(form.browseOutputFolderButton->x() - form.outputFolderEdit->geometry().right(),
             opening[QStringLiteral("PushButton5")].x() - opening[QStringLiteral("Text1")].right());

    // It cannot become smaller than it opened.
    form.resize(200, 200);
    QCOMPARE(form.size(), form.minimumSize());
    // Back at the minimum, the list returns exactly to its opening geometry.
    QTRY_COMPARE(form.fileListView->geometry(), opening[QStringLiteral("ListView1")]);
}

void TestMainWindow::windowPlaceIsRememberedAcrossRuns()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    QSize grown;
    QSize listAtOpening;
    {
        MainWindow form;
        // The first window gets an end callback that does nothing, so closing it leaves the test
        // running to open a second one.
        form.setEndProgram([] {});
        form.startUp();
        form.show();
        listAtOpening = form.fileListView->size();
        grown = form.size() + QSize(60, 20);
        form.resize(grown);
        QTRY_COMPARE(form.size(), grown);
        // Closing stores the geometry, and the end of the block destroys this window before the
        // second one reads it.
        form.close();
    }
    // The geometry has been written by the first window's close.
    QVERIFY(!settings.stored(QStringLiteral("WindowGeometry")).toString().isEmpty());

    MainWindow form;
    form.startUp();
    form.show();
    // The second window opens at the grown size, and its list carries the whole 60 by 20
    // difference.
    QCOMPARE(form.size(), grown);
    QTRY_COMPARE(form.fileListView->size(), listAtOpening + QSize(60, 20));
    QCOMPARE(dialogs.shown.size(), 0);
}

void TestMainWindow::unreadableStoredPlaceKeepsTheOpeningSize()
{
    TempSettings settings;
    // An unreadable geometry is ignored without a box, and the window keeps its minimum opening
    // size.
    settings.preset(QStringLiteral("WindowGeometry"), QStringLiteral("not a geometry"));
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    form.show();
    QCOMPARE(form.size(), form.minimumSize());
    QCOMPARE(dialogs.shown.size(), 0);
}

// The same checks hold on every screen the tests run on: the default one, and (as CMake runs this
// test again) 1024 x 768 and 1366 x 768 at 150 %.
void TestMainWindow::windowFitsItsScreen_data()
{
    QTest::addColumn<double>("points");
    // The design font and a much larger desktop font, to check that the minimum size never
    // outgrows the screen.
    QTest::newRow("the design font") << 9.0;
    QTest::newRow("a 16 pt desktop font") << 16.0;
}

void TestMainWindow::windowFitsItsScreen()
{
    QFETCH(double, points);
    WindowControls::DesktopLook restore;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    QApplication::setFont(font);
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    QVERIFY(loadAndShow(form));
    // The available area leaves out panels and docks, so the window must fit inside it, not inside
    // the whole screen.
    const QRect available = form.screen()->availableGeometry();

    // However large the font, the window can be as small as the screen, and opens within it.
    QVERIFY2(form.minimumWidth() <= available.width() && form.minimumHeight() <= available.height(),
             qPrintable(QStringLiteral("%1x%2").arg(form.minimumWidth()).arg(form.minimumHeight())));
    QVERIFY(available.contains(form.frameGeometry()));
    const auto* scroller = form.findChild<QScrollArea*>();
    QVERIFY(scroller);
    // Below the designed height the list gives up height first, and only at its fewest rows does
    // the rest scroll.
    const int fewestRows = form.fileListView->heightForRows(3);
    if (scroller->verticalScrollBar()->isVisible())
        QCOMPARE(form.fileListView->height(), fewestRows);
    QVERIFY(form.fileListView->height() >= fewestRows);

    // The lowest controls can be brought into sight, whole in height; a window narrower than the
    // design shows the rest of a control's width by scrolling sideways.
    const QList<QWidget*> lowest{form.runButton, form.filesAtOnceSpin, form.runProgressBar};
    for (QWidget* control : lowest) {
        // Zero margins scroll just far enough, and processEvents lets the scroll take effect
        // before the control is measured.
        form.findChild<QScrollArea*>()->ensureWidgetVisible(control, 0, 0);
        QCoreApplication::processEvents();
        // The control's rectangle in window coordinates must lie within the viewport's height and
        // overlap it in width once it has been scrolled into sight.
        const QRect inWindow(control->mapTo(&form, QPoint(0, 0)), control->size());
        QVERIFY2(inWindow.top() >= 0 && inWindow.bottom() < scroller->viewport()->height()
                     && inWindow.intersects(scroller->viewport()->rect()),
                 qPrintable(control->metaObject()->className()));
    }
    // Where the page must scroll up and down, the window leaves room for the scroll bar beside it
    // rather than scrolling sideways as well, as far as the screen allows.
    if (scroller->verticalScrollBar()->isVisible() && form.frameGeometry().width() < available.width())
        QVERIFY(!scroller->horizontalScrollBar()->isVisible());

    // Maximised, it takes the screen and no more.
    form.showMaximized();
    // QTRY waits because maximising reaches the window through the window system, not at once.
    QTRY_VERIFY(form.isMaximized());
    QVERIFY(available.contains(form.frameGeometry()));
    QCOMPARE(dialogs.shown.size(), 0);
}

void TestMainWindow::storedSizeIsFittedToTheScreen_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("a size no screen has") << false;
    QTest::newRow("maximised, returning to a size no screen has") << true;
}

void TestMainWindow::storedSizeIsFittedToTheScreen()
{
    QFETCH(bool, maximised);
    QByteArray stored;
    {
        QWidget elsewhere;
        // A geometry far off any screen and larger than any screen, saved with saveGeometry in the
        // same format the window stores.
        elsewhere.setGeometry(-500, 40000, 30001, 30001);
        if (maximised)
            elsewhere.setWindowState(Qt::WindowMaximized);
        stored = elsewhere.saveGeometry();
    }
    TempSettings settings;
    // Stored as base64 text under the key the window reads at startup.
    settings.preset(QStringLiteral("WindowGeometry"), QString::fromLatin1(stored.toBase64()));
    ScriptedDialogs dialogs;
    MainWindow form;
    QVERIFY(loadAndShow(form));
    const QRect available = form.screen()->availableGeometry();
    // The stored maximised state is restored as it was. After showNormal, the normal size must
    // have been fitted inside the available area.
    QCOMPARE(form.isMaximized(), maximised);
    form.showNormal();
    QTRY_VERIFY(!form.isMaximized());
    // The message gives the frame's position and size if it does not fit.
    QVERIFY2(available.contains(form.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(form.frameGeometry().x())
                            .arg(form.frameGeometry().y())
                            .arg(form.frameGeometry().width())
                            .arg(form.frameGeometry().height())));
    QCOMPARE(dialogs.shown.size(), 0);
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
