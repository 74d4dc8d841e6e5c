#pragma once

#include <QColor>
#include <QPalette>

// Colours that keep text readable whatever palette the desktop hands us.
namespace ReadableColours {

// The contrast ratio of two colours as accessibility guidelines measure it, from 1 (same
// luminance) to 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);

// What body text needs to read comfortably.
inline constexpr double kReadableContrast = 4.5;

// The main window's plain look. Its design is white; that white stays only while the desktop's
// window text reads on it. Under a dark palette (light text) the window keeps the desktop's own
// window colour instead, so frame titles, labels and options never vanish. The returned palette
// sets nothing else, so every other colour keeps following the desktop.
QPalette plainWindowPalette(const QPalette& desktop);

} // namespace ReadableColours
