#include "app/ui/Twips.h"

#include <QWidget>
#include <cmath>

namespace Twips {

int ToPixels(int twips, const QWidget* widget)
{
    const double dpi = widget ? widget->logicalDpiX() : 96.0;
    return int(std::lround(twips * dpi / 1440.0));
}

QRect ToPixels(int left, int top, int width, int height, const QWidget* widget)
{
    return {ToPixels(left, widget), ToPixels(top, widget), ToPixels(width, widget), ToPixels(height, widget)};
}

void Place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(ToPixels(left, top, width, height, widget));
}

} // namespace Twips
