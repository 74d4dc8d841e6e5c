// The window as every user meets it: under a dark palette, with a screen reader or only a
// keyboard, with a large desktop font, and in German.
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "app/ui/Form1.h"
#include "common/AppInfo.h"
#include "common/Translations.h"
#include "common/ui/QtDialogs.h"
#include "common/ui/ReadableColours.h"
#include "filelist/FileListModel.h"
#include "filelist/ui/FileListView.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>

namespace {

QPalette darkPalette()
{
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
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(0x9a, 0x9a, 0x9a));
    return dark;
}

// Puts back the desktop's palette, font and language when a test is done with them.
class DesktopLook {
public:
    ~DesktopLook()
    {
        Translations::Remove();
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }

private:
    QPalette m_palette = QApplication::palette();
    QFont m_font = QApplication::font();
};

// Every control of the window by its name, for checks that must hold for each.
QMap<QString, QWidget*> controlsOf(Form1& form)
{
    return {{QStringLiteral("PushButton1"), form.PushButton1},
            {QStringLiteral("PushButton2"), form.PushButton2},
            {QStringLiteral("PushButton3"), form.PushButton3},
            {QStringLiteral("PushButton4"), form.PushButton4},
            {QStringLiteral("PushButton5"), form.PushButton5},
            {QStringLiteral("PushButton7"), form.PushButton7},
            {QStringLiteral("PushButton8"), form.PushButton8},
            {QStringLiteral("ListView1"), form.ListView1},
            {QStringLiteral("Frame1"), form.Frame1},
            {QStringLiteral("Frame2"), form.Frame2},
            {QStringLiteral("Frame3"), form.Frame3},
            {QStringLiteral("Slider1"), form.Slider1},
            {QStringLiteral("Label1"), form.Label1},
            {QStringLiteral("Label2"), form.Label2},
            {QStringLiteral("Label3"), form.Label3},
            {QStringLiteral("Option1"), form.Option1},
            {QStringLiteral("Option2"), form.Option2},
            {QStringLiteral("Text1"), form.Text1},
            {QStringLiteral("ProgressBar1"), form.ProgressBar1}};
}

// The colours a control's text is drawn in and drawn on. Labels, options and frame titles have no
// background of their own: they sit on the window's.
std::pair<QColor, QColor> textAndBackground(QWidget* control, const QWidget& window)
{
    const QPalette& p = control->palette();
    if (qobject_cast<QPushButton*>(control))
        return {p.color(QPalette::ButtonText), p.color(QPalette::Button)};
    if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractItemView*>(control) || qobject_cast<QProgressBar*>(control))
        return {p.color(QPalette::Text), p.color(QPalette::Base)};
    return {p.color(QPalette::WindowText), window.palette().color(QPalette::Window)};
}

QString captionOf(QWidget* control)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* frame = qobject_cast<QGroupBox*>(control))
        return frame->title();
    return {};
}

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

QAccessibleInterface* accessibleOf(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        qFatal("no accessible interface for a %s", widget->metaObject()->className());
    return iface;
}

} // namespace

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
    void shortcutsPressTheirButtons_data();
    void shortcutsPressTheirButtons();
    void captionsFitAtLargeFontsAndInGerman_data();
    void captionsFitAtLargeFontsAndInGerman();
    void languageFollowsTheLocale_data();
    void languageFollowsTheLocale();
    void germanWindowAndMessages();
    void languageChangesOnAShownWindow();
};

void TestWindowAccess::everyTextReadsUnderThePalette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("switchedWhileOpen");
    QTest::newRow("light desktop keeps the white design") << false << false;
    QTest::newRow("dark desktop") << true << false;
    QTest::newRow("desktop turns dark while the window is open") << true << true;
}

void TestWindowAccess::everyTextReadsUnderThePalette()
{
    QFETCH(bool, dark);
    QFETCH(bool, switchedWhileOpen);
    DesktopLook restore;
    TempSettings settings;
    ScriptedDialogs dialogs;
    const QPalette desktop = dark ? darkPalette() : QApplication::style()->standardPalette();
    QApplication::setPalette(switchedWhileOpen ? QApplication::style()->standardPalette() : desktop);
    Form1 form;
    form.Form_Load();
    if (switchedWhileOpen)
        QApplication::setPalette(desktop);

    if (!dark)
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));
    for (QWidget* control : controlsOf(form)) {
        const auto [text, background] = textAndBackground(control, form);
        const double ratio = ReadableColours::ContrastRatio(text, background);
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

void TestWindowAccess::dialogsReadUnderADarkPalette()
{
    QFETCH(bool, error);
    DesktopLook restore;
    QApplication::setPalette(darkPalette());
    QtDialogs dialogs;
    int labelsChecked = 0;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        const QColor background = box->palette().color(QPalette::Window);
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            const double ratio = ReadableColours::ContrastRatio(label->palette().color(QPalette::WindowText), background);
            QVERIFY2(ratio >= ReadableColours::kReadableContrast, qPrintable(label->text()));
            ++labelsChecked;
        }
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            const QPalette& p = button->palette();
            QVERIFY(ReadableColours::ContrastRatio(p.color(QPalette::ButtonText), p.color(QPalette::Button))
                    >= ReadableColours::kReadableContrast);
        }
        box->close();
    });
    if (error)
        dialogs.showError(QStringLiteral("Overflow\r\nin Mivoro2021/08/31.Form1.Form_Load at line 132"));
    else
        dialogs.showMessage(QStringLiteral("Done."));
    QVERIFY(labelsChecked > 0);
}

void TestWindowAccess::controlsHaveTheirAccessibleNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("output folder box") << "Text1"
                                       << "Output folder";
    QTest::newRow("\"...\"") << "PushButton5"
                             << "Choose output folder";
    QTest::newRow("file list") << "ListView1"
                               << "AVI files to convert";
    QTest::newRow("quality slider") << "Slider1"
                                    << "MP4 quality";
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
    Form1 form;
    form.Form_Load();
    QCOMPARE(accessibleOf(controlsOf(form).value(control))->text(QAccessible::Name), name);
}

void TestWindowAccess::everyControlIsNamed()
{
    TempSettings settings;
    ScriptedDialogs dialogs;
    Form1 form;
    form.Form_Load();
    for (QWidget* control : controlsOf(form))
        QVERIFY2(!accessibleOf(control)->text(QAccessible::Name).isEmpty(), control->metaObject()->className());
    // The list's hint reaches a screen reader, not only a mouse resting on the list.
    QVERIFY(accessibleOf(form.ListView1)->text(QAccessible::Description).startsWith(QStringLiteral("Drag and drop files here.")));
}

void TestWindowAccess::sliderValueIsSpokenAndShownWhileItMoves()
{
    TempSettings settings;
    settings.preset(QStringLiteral("Slider1"), QStringLiteral("40"));
    ScriptedDialogs dialogs;
    Form1 form;
    form.Form_Load();
    QCOMPARE(form.Label3->text(), QStringLiteral("40%"));

    QTest::keyClick(form.Slider1, Qt::Key_Right);
    QAccessibleInterface* slider = accessibleOf(form.Slider1);
    QVERIFY(slider->valueInterface());
    QCOMPARE(slider->valueInterface()->currentValue().toInt(), 41);
    QCOMPARE(form.Label3->text(), QStringLiteral("41%"));
    QVERIFY(!slider->text(QAccessible::Description).isEmpty());
}

void TestWindowAccess::shortcutsPressTheirButtons_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("typedInFolderBox");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");

    const int ctrl = Qt::ControlModifier;
    const QString noFiles = QStringLiteral("No files added.");
    QTest::newRow("F1 opens the help page") << int(Qt::Key_F1) << 0 << false << int(ScriptedDialogs::Shown::Url)
                                            << AppInfo::HelpAddress();
    QTest::newRow("Ctrl+O adds files") << int(Qt::Key_O) << ctrl << false << int(ScriptedDialogs::Shown::Files)
                                       << QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files");
    QTest::newRow("Ctrl+Return starts converting")
        << int(Qt::Key_Return) << ctrl << false << int(ScriptedDialogs::Shown::Message) << noFiles;
    QTest::newRow("Ctrl+Return while typing a folder")
        << int(Qt::Key_Return) << ctrl << true << int(ScriptedDialogs::Shown::Message) << noFiles;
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
    Form1 form;
    form.Form_Load();
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget* target = typedInFolderBox ? static_cast<QWidget*>(form.Text1) : form.ListView1;
    target->setFocus();

    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(dialogs.texts(ScriptedDialogs::Shown::Kind(kind)), QStringList{shown});
}

void TestWindowAccess::captionsFitAtLargeFontsAndInGerman_data()
{
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<bool>("german");
    QTest::newRow("16 points") << 16.0 << false;
    QTest::newRow("12 points") << 12.0 << false;
    QTest::newRow("German") << 9.0 << true;
    QTest::newRow("German at 16 points") << 16.0 << true;
}

void TestWindowAccess::captionsFitAtLargeFontsAndInGerman()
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
    QVERIFY(form.rect().contains(form.ProgressBar1->geometry()));
}

void TestWindowAccess::languageFollowsTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("installed");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << QString();
    QTest::newRow("no translation") << QLocale(QLocale::Swahili) << QString();
    QTest::newRow("C") << QLocale::c() << QString();
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("de");
    QTest::newRow("Swiss German") << QLocale(QLocale::German, QLocale::Switzerland) << QStringLiteral("de");
}

void TestWindowAccess::languageFollowsTheLocale()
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

void TestWindowAccess::germanWindowAndMessages()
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

    // The error dialog for the unreadable stored quality, with its fixed location left as it is.
    QCOMPARE(dialogs.errors(),
             QStringList{QStringLiteral("Typen unverträglich\r\nin Mivoro2021/08/31.Form1.Form_Load in Zeile 132\r\r"
                                        "Bitte senden Sie ein Bildschirmfoto dieser Meldung per E-Mail an "
                                        "support@veltrane.example")});
    QCOMPARE(AppInfo::ErrorDialogTitle(), QStringLiteral("Anwendungsfehler"));
    form.PushButton8_Click();
    QVERIFY(dialogs.texts(ScriptedDialogs::Shown::Question).value(0).startsWith(QStringLiteral("Soll das Programm den Ordner")));
    // Qt's own texts, such as the Yes and No of that question, come in German too.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
}

void TestWindowAccess::languageChangesOnAShownWindow()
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

QTEST_MAIN(TestWindowAccess)
#include "test_window_access.moc"
