#include "app/ui/Twips.h"

#include <QWidget>
#include <cmath>

namespace Twips {

int ToPixels(int twips, const QWidget* widget, double scale)
{
    const double dpi = widget ? widget->logicalDpiX() : 96.0;
    return int(std::lround(twips * scale * dpi / 1440.0));
}

QRect ToPixels(int left, int top, int width, int height, const QWidget* widget, double scale)
{
    return {ToPixels(left, widget, scale), ToPixels(top, widget, scale), ToPixels(width, widget, scale),
            ToPixels(height, widget, scale)};
}

} // namespace Twips
