// Clipwend started exactly as the program starts, ending at its first paint.
#include "FirstPaint.h"
#include "app/ui/Application.h"
#include "app/ui/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    return runClipwend(application, [](MainWindow& window) { endAfterFirstPaint(window); });
}
