#include "ScriptedDialogs.h"
#include "common/ui/QtDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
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
};

SeenBox Inspect(QWidget& box)
{
    SeenBox seen;
    seen.shown = true;
    seen.frameHeight = box.frameGeometry().height();
    seen.roomHeight = box.screen()->availableGeometry().height();
    if (const auto* label = box.findChild<QLabel*>(QStringLiteral("MessageText"))) {
        seen.hasText = true;
        seen.text = label->text();
        seen.textSelectable = label->textInteractionFlags() & Qt::TextSelectableByMouse;
    }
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
SeenBox ShowAndAnswer(const std::function<void()>& show)
{
    SeenBox seen;
    QPointer<QWidget> box;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!box) {
            box = QApplication::activeModalWidget();
            if (!box)
                return;
            seen = Inspect(*box);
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
    const SeenBox box = ShowAndAnswer([&] { dialogs.showMessage(text); });
    QVERIFY(box.shown);
    QVERIFY2(box.frameHeight <= box.roomHeight,
             qPrintable(QStringLiteral("box %1 high, screen %2").arg(box.frameHeight).arg(box.roomHeight)));
    QVERIFY(box.hasText);
    QCOMPARE(box.text, QtDialogs::DisplayText(text)); // the exact text, only line ends shown as breaks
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
    const SeenBox box = ShowAndAnswer([&] {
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
        ShowAndAnswer([&] { dialogs.showSummary(QStringLiteral("Done."), QStringLiteral("Converted: 0."), {}); });
    QVERIFY(!plain.openedFolder);
}

QTEST_MAIN(TestMessageBox)
#include "test_messagebox.moc"
