#pragma once

#include <QRect>

class QWidget;

// Window geometry is given in twips: 1440 to the inch at the screen's logical DPI, times a scale
// that grows the whole window with a larger font.
namespace Twips {

int toPixels(int twips, const QWidget* widget, double scale = 1.0);
QRect toPixels(int left, int top, int width, int height, const QWidget* widget, double scale = 1.0);

} // namespace Twips
