// The yardstick: a minimal Qt Widgets window of the same size.
#include "FirstPaint.h"

#include <QApplication>
#include <QPushButton>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(536, 598);
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    button->move(10, 10);
    window.show();
    endAfterFirstPaint(window);
    return application.exec();
}
