#include "ScriptedDialogs.h"
#include "common/NativeNames.h"
#include "common/ui/QtDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

// The real message box, as the user meets it: a final message of any length must fit the screen
// and keep its OK button within reach.
class TestMessageBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fitsTheScreen_data();
    void fitsTheScreen();
    void summaryOffersItsFolder();
    void pathsAreNotBroken_data();
    void pathsAreNotBroken();
    void convertAgainDefaultsToNo();
    void openingSaysWhatCouldNotBeOpened();
};

namespace {

// What the box showed while it was open. The checks run only once it has closed: a check failing
// inside the box's own event loop would leave the modal box waiting for a click that never comes.
struct SeenBox {
    bool shown = false;
    int frameHeight = 0;
    int roomHeight = 0;
    bool hasText = false;
    QString text;
    bool textSelectable = false;
    bool hasOk = false;
    bool okVisible = false;
    bool okDefault = false;
    bool okWithinBox = false;
    bool okClosedIt = false;
    bool focusOnOk = false;
    bool openedFolder = false; // an "Open Folder" button was there and was clicked
    int textWidth = 0;         // the room the text has, margins taken off
    bool wraps = false;
    QString defaultButton; // a message box's default button, "Yes" or "No"
};

SeenBox inspect(QWidget& box)
{
    SeenBox seen;
    seen.shown = true;
    seen.frameHeight = box.frameGeometry().height();
    seen.roomHeight = box.screen()->availableGeometry().height();
    if (const auto* label = box.findChild<QLabel*>(QStringLiteral("MessageText"))) {
        seen.hasText = true;
        seen.text = label->text();
        seen.textSelectable = label->textInteractionFlags() & Qt::TextSelectableByMouse;
        seen.textWidth = label->contentsRect().width();
        seen.wraps = label->wordWrap();
    }
    if (const auto* question = qobject_cast<QMessageBox*>(&box); question && question->defaultButton())
        seen.defaultButton =
            question->standardButton(question->defaultButton()) == QMessageBox::No ? QStringLiteral("No") : QStringLiteral("Yes");
    const auto* buttons = box.findChild<QDialogButtonBox*>();
    if (const QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr) {
        seen.hasOk = true;
        seen.okVisible = ok->isVisible();
        seen.okDefault = ok->isDefault();
        seen.okWithinBox = box.rect().contains(QRect(ok->mapTo(&box, QPoint(0, 0)), ok->size()));
        seen.focusOnOk = box.focusWidget() == ok;
    }
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Open Folder")) {
            button->click();
            seen.openedFolder = true;
        }
    }
    return seen;
}

// Shows the box through `show`, inspects it once it is up and answers it with OK. Whatever the box
// holds, it is closed, so the test goes on to its checks instead of hanging.
SeenBox showAndAnswer(const std::function<void()>& show)
{
    SeenBox seen;
    QPointer<QWidget> box;
    QTimer watcher;
    watcher.setInterval(10);
    int ticksWithBox = 0;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!seen.shown) {
            box = QApplication::activeModalWidget();
            if (!box)
                return;
            // A modal box is active a moment before it is shown and gives the keyboard its place:
            // inspected earlier, it seems to have no focus. Half a second is the most it waits.
            if ((!box->isVisible() || !box->focusWidget()) && ++ticksWithBox < 50)
                return;
            seen = inspect(*box);
            if (auto* buttons = box->findChild<QDialogButtonBox*>())
                if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                    ok->click();
            seen.okClosedIt = !box || !box->isVisible();
        }
        if (box && box->isVisible())
            box->close();
    });
    watcher.start();
    show();
    watcher.stop();
    return seen;
}

} // namespace

void TestMessageBox::fitsTheScreen_data()
{
    QTest::addColumn<int>("files");
    QTest::newRow("short") << 0;
    QTest::newRow("300 files") << 300;
}

void TestMessageBox::fitsTheScreen()
{
    QFETCH(int, files);
    QString text = QStringLiteral("Done.");
    if (files > 0) {
        text += QStringLiteral("Could not convert files: ");
        for (int i = 0; i < files; ++i)
            text += QStringLiteral("\r\n\r\n/home/user/Videos/holiday/clip-%1.avi\r\nNo space left on device").arg(i);
    }

    QtDialogs dialogs;
    const SeenBox box = showAndAnswer([&] { dialogs.showMessage(text); });
    QVERIFY(box.shown);
    QVERIFY2(box.frameHeight <= box.roomHeight,
             qPrintable(QStringLiteral("box %1 high, screen %2").arg(box.frameHeight).arg(box.roomHeight)));
    QVERIFY(box.hasText);
    QCOMPARE(box.text, QtDialogs::displayText(text)); // the exact text, only line ends shown as breaks
    QVERIFY(box.textSelectable);
    QVERIFY(box.hasOk);
    QVERIFY(box.okVisible);
    QVERIFY(box.okDefault);
    QVERIFY(box.okWithinBox);
    QVERIFY(box.okClosedIt);
}

void TestMessageBox::summaryOffersItsFolder()
{
    QtDialogs dialogs;
    // The button hands the folder to the desktop through the dialogs in force: here a recorder.
    ScriptedDialogs recorder;
    const SeenBox box = showAndAnswer([&] {
        dialogs.showSummary(QStringLiteral("Done."), QStringLiteral("Converted: 2. In part: 0. Not converted: 0."),
                            QStringLiteral("/home/user/Videos/"));
    });
    QCOMPARE(box.text, QStringLiteral("Done.\n\nConverted: 2. In part: 0. Not converted: 0."));
    QVERIFY(box.openedFolder);
    QCOMPARE(recorder.texts(ScriptedDialogs::Shown::Url), QStringList{QStringLiteral("file:///home/user/Videos/")});
    // The keyboard starts on a button a screen reader can name, not on the scrolling area.
    QVERIFY(box.focusOnOk);
    QVERIFY(box.okClosedIt);

    const SeenBox plain =
        showAndAnswer([&] { dialogs.showSummary(QStringLiteral("Done."), QStringLiteral("Converted: 0."), {}); });
    QVERIFY(!plain.openedFolder);
}

void TestMessageBox::pathsAreNotBroken_data()
{
    QTest::addColumn<QString>("folder"); // a folder with blanks and hyphens, where lines may break
    QTest::addColumn<bool>("fitsTheScreen");
    QTest::newRow("a long path") << QStringLiteral("/home/user/Videos/summer holiday - 2024/the beach - a morning with everyone")
                                 << true;
    QTest::newRow("a path wider than the screen")
        << QStringLiteral("/home/user/Videos/a very long folder - name").repeated(8) << false;
}

// A path in the final message stays on one line, to be read and copied whole: the box widens for
// it, and scrolls sideways when even the screen is too narrow.
void TestMessageBox::pathsAreNotBroken()
{
    QFETCH(QString, folder);
    QFETCH(bool, fitsTheScreen);
    const QString source = folder + QStringLiteral("/clip.avi");
    QtDialogs dialogs;
    const SeenBox box = showAndAnswer([&] {
        dialogs.showSummary(QStringLiteral("Done.\r\n\r\nCould not convert files: \r\n\r\n") + source
                                + QStringLiteral("\r\nNo space left on device"),
                            QStringLiteral("Converted: 1. In part: 0. Not converted: 1. The MP4 files are in ") + folder, folder);
    });
    QVERIFY(box.shown);
    const QFontMetrics metrics(QApplication::font());
    QCOMPARE(box.wraps, fitsTheScreen);
    if (fitsTheScreen) {
        QVERIFY2(
            box.textWidth >= metrics.horizontalAdvance(source),
            qPrintable(QStringLiteral("%1 px for a path of %2 px").arg(box.textWidth).arg(metrics.horizontalAdvance(source))));
    }
    // The results' folder begins a line, so the words before it cannot push a break into it.
    QVERIFY(box.text.contains(QLatin1Char('\n') + folder));
    QVERIFY(box.frameHeight <= box.roomHeight);
}

// Enter on "Convert them all again?" must not redo every file.
void TestMessageBox::convertAgainDefaultsToNo()
{
    QtDialogs dialogs;
    const SeenBox asked =
        showAndAnswer([&] { dialogs.askYesNo(QStringLiteral("Convert them all again?"), Dialogs::Default::No); });
    QCOMPARE(asked.defaultButton, QStringLiteral("No"));
    const SeenBox plain = showAndAnswer([&] { dialogs.askYesNo(QStringLiteral("Go on?")); });
    QCOMPARE(plain.defaultButton, QStringLiteral("Yes"));
}

// A file or folder opens as the bytes of its name, and when no program can be started for it the
// user reads which one could not be opened.
void TestMessageBox::openingSaysWhatCouldNotBeOpened()
{
    ScriptedDialogs dialogs;
    const QString plain = QStringLiteral("/home/user/Videos/");
    const QString notUtf8 = NativeNames::decode("/home/user/Caf\xe9/");
    dialogs.openLocal(plain);
    dialogs.openLocal(notUtf8);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Shown::Url),
             (QStringList{QStringLiteral("file:///home/user/Videos/"), QStringLiteral("file:///home/user/Caf%E9/")}));
    QCOMPARE(dialogs.messages(), QStringList());

    dialogs.openFails = true;
    dialogs.openLocal(notUtf8);
    QCOMPARE(dialogs.messages(),
             QStringList{QStringLiteral("No program could be started to open ") + notUtf8 + QLatin1Char('.')});
}

QTEST_MAIN(TestMessageBox)
#include "test_messagebox.moc"
