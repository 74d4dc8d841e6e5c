/*
 * Checks that the main window still works at larger fonts and in German: every caption fits its
 * control, the controls keep their layout, the language follows the locale passed to
 * Translations::install, and it changes on a window that is already shown. Translated texts are
 * checked on the window, on the error dialog, in the reasons that come from the conversion core,
 * and in Qt's own strings. captionFits compares the room each caption needs with the room its
 * control has. The font or language is set before the window is built, and a DesktopLook declared
 * first is destroyed last.
 */
#include "RunEnd.h"
#include "ScopedVariable.h"
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "WindowControls.h"
#include "app/ui/MainWindow.h"
#include "common/AppInfo.h"
#include "common/ErrorReport.h"
#include "common/ProcedureSteps.h"
#include "common/Translations.h"
#include "filelist/FileListModel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>

using WindowControls::accessibleOf;
using WindowControls::captionOf;
using WindowControls::controlsOf;
using WindowControls::DesktopLook;

namespace {

// Whether a control shows its whole caption: a push button's text within the room its style
// leaves inside the frame, every other caption within the control's size hint.
bool captionFits(QWidget* control, QString& why)
{
    // For a push button, the room is the contents rectangle the style leaves inside its frame, and
    // the need is the caption's text size. For a group box, the need is its minimum size hint. For
    // any other control, the need is its size hint. In each case the need is measured against the
    // room available.
    QSize need;
    QSize room = control->size();
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).size();
        // TextShowMnemonic makes '&' mark the mnemonic instead of counting as a character, so
        // "&Add" is measured as "Add".
        need = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    } else if (qobject_cast<QGroupBox*>(control)) {
        need = control->minimumSizeHint();
    } else {
        need = control->sizeHint();
    }
    // Filled in whether or not the caption fits, but shown only by a failing check.
    why = QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
              .arg(captionOf(control))
              .arg(need.width())
              .arg(need.height())
              .arg(room.width())
              .arg(room.height());
    // A caption fits only when both its width and its height fit. For example, a need of 120x20
    // against a room of 118x24 fails on the width.
    return need.width() <= room.width() && need.height() <= room.height();
}

} // namespace

// The window in another language and at a larger font: every caption still fits, the language
// follows the locale and changes on a window already shown, and the messages come translated.
class TestWindowLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captionsFitAtLargeFontsAndInGerman_data();
    void captionsFitAtLargeFontsAndInGerman();
    void languageFollowsTheLocale_data();
    void languageFollowsTheLocale();
    void germanWindowAndMessages();
    void germanReasonsFromTheCore();
    void languageChangesOnAShownWindow();
    void errorDialogNamesAControlByItsCaption_data();
    void errorDialogNamesAControlByItsCaption();
};

void TestWindowLanguage::captionsFitAtLargeFontsAndInGerman_data()
{
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<bool>("german");
    QTest::newRow("16 points") << 16.0 << false;
    QTest::newRow("12 points") << 12.0 << false;
    // German is checked at 9 points as well as at 16, since longer words can fail even at a normal
    // size.
    QTest::newRow("German") << 9.0 << true;
    QTest::newRow("German at 16 points") << 16.0 << true;
}

void TestWindowLanguage::captionsFitAtLargeFontsAndInGerman()
{
    QFETCH(double, pointSize);
    QFETCH(bool, german);
    DesktopLook restore;
    QFont desktopFont = QApplication::font();
    desktopFont.setPointSizeF(pointSize);
    // The application font has to be set before the window is built, so the window lays itself out
    // at that size.
    QApplication::setFont(desktopFont);
    // Installing a German locale returns the language code "de".
    if (german)
        QCOMPARE(Translations::install(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("de"));
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();

    for (QWidget* control : controlsOf(form)) {
        // Controls without a caption, such as the list or the slider, have no text that could be
        // cut off.
        if (captionOf(control).isEmpty())
            continue;
        QString why;
        QVERIFY2(captionFits(control, why), qPrintable(why));
    }
    // Scaled as a whole: the controls keep their places relative to each other.
    QVERIFY(form.qualityMaxLabel->geometry().left() > form.qualityValueLabel->geometry().right());
    QVERIFY(form.saveOptionFrame->geometry().bottom() < form.runButton->geometry().top());
    QVERIFY(form.runButton->geometry().bottom() < form.runProgressBar->geometry().top());
    // Everything lies on the window's page, which scrolls where the screen is smaller than it.
    QVERIFY(form.runProgressBar->parentWidget()->rect().contains(form.runProgressBar->geometry()));
}

void TestWindowLanguage::languageFollowsTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    // The "installed" column is the language code that Translations::install reports. Empty means
    // no translation was installed and the window stays in English.
    QTest::addColumn<QString>("installed");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << QString();
    // A locale without a translation falls back to English.
    QTest::newRow("no translation") << QLocale(QLocale::Swahili) << QString();
    QTest::newRow("C") << QLocale::c() << QString();
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("de");
    // A regional variant of German gets the German translation too.
    QTest::newRow("Swiss German") << QLocale(QLocale::German, QLocale::Switzerland) << QStringLiteral("de");
}

void TestWindowLanguage::languageFollowsTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, installed);
    DesktopLook restore;
    QCOMPARE(Translations::install(locale), installed);
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    QCOMPARE(form.runButton->text(),
             installed.isEmpty() ? QStringLiteral("Start Converting") : QStringLiteral("Konvertierung starten"));
}

void TestWindowLanguage::germanWindowAndMessages()
{
    DesktopLook restore;
    QCOMPARE(Translations::install(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("de"));
    TempSettings settings;
    // The unreadable stored quality "abc" makes startUp show an error dialog and fall back to 100.
    settings.preset(QStringLiteral("Slider1"), QStringLiteral("abc"));
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();

    QCOMPARE(form.addFolderButton->text(), QStringLiteral("Alle AVI-Dateien im Ordner hinzufügen"));
    QCOMPARE(form.qualityFrame->title(), QStringLiteral("MP4-Qualität"));
    QCOMPARE(form.saveBesideSourceOption->text(), QStringLiteral("Im Ordner der Originaldatei speichern"));
    QCOMPARE(form.progressText(), QStringLiteral("Fortschrittsanzeige"));
    // German puts a space before the percent sign.
    QCOMPARE(form.qualityValueLabel->text(), QStringLiteral("100 %"));
    QCOMPARE(form.fileList().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("AVI-Datei(en)"));
    QCOMPARE(accessibleOf(form.outputFolderEdit)->text(QAccessible::Name), QStringLiteral("Ausgabeordner"));

    // The error dialog for the unreadable stored quality, saying where and what to do in German.
    QCOMPARE(dialogs.errors(),
             QStringList{QStringLiteral("Typen unverträglich\r\nWo: Clipwend ") + AppInfo::version()
                         + QStringLiteral(", Start des Programms, Schritt 132\r\rWas tun: Drücken Sie OK, dann macht "
                                          "Clipwend mit dem nächsten Schritt weiter. Tritt dies wieder auf, kopiert Strg+C "
                                          "diese Meldung für einen Fehlerbericht; Hilfe (F1) öffnet das Benutzerhandbuch.")});
    QCOMPARE(AppInfo::errorDialogTitle(), QStringLiteral("Anwendungsfehler"));
    // Loading samples asks a question first, and that question is in German too.
    form.onLoadSamplesButtonClicked();
    QVERIFY(dialogs.texts(ScriptedDialogs::Shown::Question).value(0).startsWith(QStringLiteral("Soll das Programm den Ordner")));
    // Qt's own texts, such as the Yes and No of that question, come in German too.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
}

// A file's reason comes from the core, which the window only passes on: it is German too.
void TestWindowLanguage::germanReasonsFromTheCore()
{
    DesktopLook restore;
    QTemporaryDir folder;
    // These variables are set for this test only. PATH points at an empty folder, so no converter
    // can be found there, and the reason for the failure comes from the core.
    const ScopedVariable noConverter("CLIPWEND_FFMPEG", QStringLiteral("-"));
    const ScopedVariable emptyPath("PATH", folder.path());
    const ScopedVariable work("TMPDIR", folder.path());
    const ScopedVariable noRuntime("XDG_RUNTIME_DIR", QStringLiteral("-"));
    const QString source = folder.filePath(QStringLiteral("clip.avi"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file holds only "RIFF", so it is far too short to be a real AVI.
    file.write("RIFF");
    file.close();
    QCOMPARE(Translations::install(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("de"));
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    form.fileList().addRow(source);
    form.saveBesideSourceOption->click();
    CLICK_START_AND_WAIT(form);

    // The run ends with one message, and its last line is the core's reason in German, right after
    // the source's path.
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY2(dialogs.messages().first().endsWith(source + QStringLiteral("\r\nEs wurde kein Konvertierprogramm gefunden.")),
             qPrintable(dialogs.messages().first()));
}

void TestWindowLanguage::languageChangesOnAShownWindow()
{
    DesktopLook restore;
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    form.show();
    // The English size is recorded, so the round trip through German can be shown to keep the
    // window's size.
    const QSize english = form.size();

    Translations::install(QLocale(QLocale::German, QLocale::Germany));
    // The language change arrives as an event, so the test waits for it instead of reading the
    // caption at once.
    QTRY_COMPARE(form.runButton->text(), QStringLiteral("Konvertierung starten"));
    QCOMPARE(accessibleOf(form.browseOutputFolderButton)->text(QAccessible::Name), QStringLiteral("Ausgabeordner wählen"));

    // Removing the translation brings back English on the same open window.
    Translations::remove();
    QTRY_COMPARE(form.runButton->text(), QStringLiteral("Start Converting"));
    QCOMPARE(form.saveToFolderOption->text(), QStringLiteral("Save results to this folder:"));
    QCOMPARE(form.size(), english);
}

void TestWindowLanguage::errorDialogNamesAControlByItsCaption_data()
{
    QTest::addColumn<bool>("german");
    QTest::newRow("English") << false;
    QTest::newRow("German") << true;
}

// A failure behind a button or a check box says where it happened with the caption the user reads
// on that control, in the window's language, so a report names what the user clicked.
void TestWindowLanguage::errorDialogNamesAControlByItsCaption()
{
    QFETCH(bool, german);
    DesktopLook restore;
    if (german)
        QCOMPARE(Translations::install(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("de"));
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;
    form.startUp();
    // Pairs each button or check box with the procedure an error behind it would report.
    struct Control {
        QAbstractButton* button;
        Procedure procedure;
    };
    const Control controls[] = {{form.addFilesButton, Procedure::AddFiles},
                                {form.runButton, Procedure::StartConverting},
                                {form.addFolderButton, Procedure::AddFolder},
                                {form.helpButton, Procedure::OpenHelp},
                                {form.clearListButton, Procedure::ClearList},
                                {form.loadSamplesButton, Procedure::LoadSamples},
                                {form.skipConvertedCheck, Procedure::ChooseSkipConverted},
                                {form.trashSourceCheck, Procedure::ChooseTrashSource}};
    for (const Control& control : controls) {
        // '&' marks a mnemonic in a caption and is not part of the words the user reads, so it is
        // removed before the comparison.
        const QString caption = control.button->text().remove(QLatin1Char('&'));
        // The words that name a procedure in an error report must be exactly the caption shown on
        // its control, in the current language.
        QCOMPARE(procedureWords(control.procedure), caption);
    }
}

QTEST_MAIN(TestWindowLanguage)
#include "test_window_language.moc"
