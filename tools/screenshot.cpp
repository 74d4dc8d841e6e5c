// Captures the main window of the real program, started the way `clipwend` starts, into a PNG.
// Usage (needs a display, e.g. under xvfb-run): clipwend_screenshot OUTPUT.png
#include "app/Application.h"
#include "app/Form1.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    return RunClipwend(application, [output](Form1& window) {
        // Give the window a moment to settle (fonts, style) before capturing it.
        QTimer::singleShot(500, &window, [&window, output] {
            const bool saved = window.grab().save(output);
            std::fflush(nullptr);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });
}
