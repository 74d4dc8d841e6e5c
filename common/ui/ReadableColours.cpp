/*
 * Decides whether the main window may keep a white background by measuring contrast: each colour's
 * channels are linearised and weighted into a luminance, two luminances give a ratio, and the
 * desktop's window text must reach the readable ratio against white.
 */
#include "common/ui/ReadableColours.h"

#include <algorithm>
#include <cmath>

namespace ReadableColours {
namespace {

double linearChannel(double value) { return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); }

double relativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF()) + 0.0722 * linearChannel(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // The 0.05 keeps the divisor above zero; white (luminance 1.0) against black (0.0) gives 1.05
    // / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QPalette plainWindowPalette(const QPalette& desktop)
{
    QPalette plain; // sets no colour: whatever is not set here follows the desktop
    if (contrastRatio(desktop.color(QPalette::Active, QPalette::WindowText), Qt::white) >= kReadableContrast)
        plain.setColor(QPalette::Window, Qt::white);
    return plain;
}

} // namespace ReadableColours
