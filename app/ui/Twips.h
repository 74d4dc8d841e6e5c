#pragma once

#include <QRect>

class QWidget;

// Window geometry is given in twips: 1440 to the inch at the screen's logical DPI.
namespace Twips {

int ToPixels(int twips, const QWidget* widget);
QRect ToPixels(int left, int top, int width, int height, const QWidget* widget);
// Places widget inside its parent at a position given in twips.
void Place(QWidget* widget, int left, int top, int width, int height);

} // namespace Twips
