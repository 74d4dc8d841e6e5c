#include "common/ui/QtDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

// The real message box, as the user meets it: a final message of any length must fit the screen
// and keep its OK button within reach.
class TestMessageBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fitsTheScreen_data();
    void fitsTheScreen();
};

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
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        const QRect room = box->screen()->availableGeometry();
        QVERIFY2(box->frameGeometry().height() <= room.height(),
                 qPrintable(QStringLiteral("box %1 high, screen %2").arg(box->frameGeometry().height()).arg(room.height())));
        auto* label = box->findChild<QLabel*>(QStringLiteral("MessageText"));
        QVERIFY(label);
        QCOMPARE(label->text(), QtDialogs::DisplayText(text)); // the exact text, only line ends shown as breaks
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        QPushButton* ok = box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QVERIFY(ok->isVisible());
        QVERIFY(ok->isDefault());
        QVERIFY(box->rect().contains(QRect(ok->mapTo(box, QPoint(0, 0)), ok->size())));
        inspected = true;
        ok->click();
    });
    dialogs.showMessage(text);
    QVERIFY(inspected);
}

QTEST_MAIN(TestMessageBox)
#include "test_messagebox.moc"
