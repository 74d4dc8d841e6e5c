#include "app/ui/AppIcon.h"

#include <QApplication>
#include <QtTest>

// The window icon carries each size of the icon theme as drawn, so small title-bar icons are
// not scaled down from the large one.
class TestAppIcon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyThemeSizeIsShipped_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }
    void everyThemeSizeIsShipped()
    {
        QFETCH(int, size);
        QVERIFY(applicationIcon().availableSizes().contains(QSize(size, size)));
    }
};

QTEST_MAIN(TestAppIcon)
#include "test_appicon.moc"
