#include "ScopedVariable.h"
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "WindowControls.h"
#include "app/ui/Form1.h"
#include "common/AppInfo.h"
#include "common/Translations.h"
#include "filelist/FileListModel.h"

#include <QAccessible>
#include <QApplication>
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
    QSize need;
    QSize room = control->size();
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).size();
        need = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    } else if (qobject_cast<QGroupBox*>(control)) {
        need = control->minimumSizeHint();
    } else {
        need = control->sizeHint();
    }
    why = QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
              .arg(captionOf(control))
              .arg(need.width())
              .arg(need.height())
              .arg(room.width())
              .arg(room.height());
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
};

void TestWindowLanguage::captionsFitAtLargeFontsAndInGerman_data()
{
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<bool>("german");
    QTest::newRow("16 points") << 16.0 << false;
    QTest::newRow("12 points") << 12.0 << false;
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
    QApplication::setFont(desktopFont);
    if (german)
        QCOMPARE(Translations::Install(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("de"));
    TempSettings settings;
    ScriptedDialogs dialogs;
    Form1 form;
    form.Form_Load();

    for (QWidget* control : controlsOf(form)) {
        if (captionOf(control).isEmpty())
            continue;
        QString why;
        QVERIFY2(captionFits(control, why), qPrintable(why));
    }
    // Scaled as a whole: the controls keep their places relative to each other.
    QVERIFY(form.Label1->geometry().left() > form.Label3->geometry().right());
    QVERIFY(form.Frame3->geometry().bottom() < form.PushButton2->geometry().top());
    QVERIFY(form.PushButton2->geometry().bottom() < form.ProgressBar1->geometry().top());
    // Everything lies on the window's page, which scrolls where the screen is smaller than it.
    QVERIFY(form.ProgressBar1->parentWidget()->rect().contains(form.ProgressBar1->geometry()));
}

void TestWindowLanguage::languageFollowsTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("installed");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << QString();
    QTest::newRow("no translation") << QLocale(QLocale::Swahili) << QString();
    QTest::newRow("C") << QLocale::c() << QString();
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("de");
    QTest::newRow("Swiss German") << QLocale(QLocale::German, QLocale::Switzerland) << QStringLiteral("de");
}

void TestWindowLanguage::languageFollowsTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, installed);
    DesktopLook restore;
    QCOMPARE(Translations::Install(locale), installed);
    TempSettings settings;
    ScriptedDialogs dialogs;
    Form1 form;
    form.Form_Load();
    QCOMPARE(form.PushButton2->text(),
             installed.isEmpty() ? QStringLiteral("Start Converting") : QStringLiteral("Konvertierung starten"));
}

void TestWindowLanguage::germanWindowAndMessages()
{
    DesktopLook restore;
    QCOMPARE(Translations::Install(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("de"));
    TempSettings settings;
    settings.preset(QStringLiteral("Slider1"), QStringLiteral("abc"));
    ScriptedDialogs dialogs;
    Form1 form;
    form.Form_Load();

    QCOMPARE(form.PushButton3->text(), QStringLiteral("Alle AVI-Dateien im Ordner hinzufügen"));
    QCOMPARE(form.Frame1->title(), QStringLiteral("MP4-Qualität"));
    QCOMPARE(form.Option2->text(), QStringLiteral("Im Ordner der Originaldatei speichern"));
    QCOMPARE(form.progressText(), QStringLiteral("Fortschrittsanzeige"));
    QCOMPARE(form.Label3->text(), QStringLiteral("100 %"));
    QCOMPARE(form.fileList().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("AVI-Datei(en)"));
    QCOMPARE(accessibleOf(form.Text1)->text(QAccessible::Name), QStringLiteral("Ausgabeordner"));

    // The error dialog for the unreadable stored quality, saying where and what to do in German.
    QCOMPARE(dialogs.errors(),
             QStringList{QStringLiteral("Typen unverträglich\r\nWo: Clipwend ") + AppInfo::Version()
                         + QStringLiteral(", Start des Programms, Schritt 132\r\rWas tun: Drücken Sie OK, dann macht "
                                          "Clipwend mit dem nächsten Schritt weiter. Tritt dies wieder auf, kopiert Strg+C "
                                          "diese Meldung für einen Fehlerbericht; Hilfe (F1) öffnet das Benutzerhandbuch.")});
    QCOMPARE(AppInfo::ErrorDialogTitle(), QStringLiteral("Anwendungsfehler"));
    form.PushButton8_Click();
    QVERIFY(dialogs.texts(ScriptedDialogs::Shown::Question).value(0).startsWith(QStringLiteral("Soll das Programm den Ordner")));
    // Qt's own texts, such as the Yes and No of that question, come in German too.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
}

// A file's reason comes from the core, which the window only passes on: it is German too.
void TestWindowLanguage::germanReasonsFromTheCore()
{
    DesktopLook restore;
    QTemporaryDir folder;
    const ScopedVariable noConverter("CLIPWEND_FFMPEG", QStringLiteral("-"));
    const ScopedVariable emptyPath("PATH", folder.path());
    const ScopedVariable work("TMPDIR", folder.path());
    const ScopedVariable noRuntime("XDG_RUNTIME_DIR", QStringLiteral("-"));
    const QString source = folder.filePath(QStringLiteral("clip.avi"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    file.close();
    QCOMPARE(Translations::Install(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("de"));
    TempSettings settings;
    ScriptedDialogs dialogs;
    Form1 form;
    form.Form_Load();
    form.fileList().AddFileRow(source);
    form.Option2->click();
    form.PushButton2->click();

    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY2(dialogs.messages().first().endsWith(source + QStringLiteral("\r\nEs wurde kein Konvertierprogramm gefunden.")),
             qPrintable(dialogs.messages().first()));
}

void TestWindowLanguage::languageChangesOnAShownWindow()
{
    DesktopLook restore;
    TempSettings settings;
    ScriptedDialogs dialogs;
    Form1 form;
    form.Form_Load();
    form.show();
    const QSize english = form.size();

    Translations::Install(QLocale(QLocale::German, QLocale::Germany));
    QTRY_COMPARE(form.PushButton2->text(), QStringLiteral("Konvertierung starten"));
    QCOMPARE(accessibleOf(form.PushButton5)->text(QAccessible::Name), QStringLiteral("Ausgabeordner wählen"));

    Translations::Remove();
    QTRY_COMPARE(form.PushButton2->text(), QStringLiteral("Start Converting"));
    QCOMPARE(form.Option1->text(), QStringLiteral("Save results to this folder:"));
    QCOMPARE(form.size(), english);
}

QTEST_MAIN(TestWindowLanguage)
#include "test_window_language.moc"
