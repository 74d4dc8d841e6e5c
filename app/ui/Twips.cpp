/*
 * Converts twips to pixels at the widget's logical horizontal DPI (96 without a widget), times the
 * scale, rounded to the nearest pixel: 1440 twips at 96 DPI and scale 1 give 96 pixels.
 */
#include "app/ui/Twips.h"

#include <QWidget>
#include <cmath>

namespace Twips {

int toPixels(int twips, const QWidget* widget, double scale)
{
    const double dpi = widget ? widget->logicalDpiX() : 96.0;
    return int(std::lround(twips * scale * dpi / 1440.0));
}

QRect toPixels(int left, int top, int width, int height, const QWidget* widget, double scale)
{
    return {toPixels(left, widget, scale), toPixels(top, widget, scale), toPixels(width, widget, scale),
            toPixels(height, widget, scale)};
}

} // namespace Twips
