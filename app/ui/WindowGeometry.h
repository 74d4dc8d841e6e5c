#pragma once

#include <QRect>

class QWidget;

// Where the main window was and how large, kept from one run to the next.
namespace WindowGeometry {

// Stores the window's place, size and maximised state. A store that cannot be written changes
// nothing: the window is closing, and the failure has already been reported when the user's
// choices were saved into the same store.
void save(const QWidget& window);
// Puts the window back as stored, fitted to the screen it opens on: a size kept from a larger
// screen, or one no screen has (Qt restores 30001 × 30001 as it is), is made to fit, and a place
// off the screen is moved onto it; the size a maximised window returns to is fitted too. Without
// a stored geometry, or with one Qt cannot read, the window keeps its opening size.
void restore(QWidget& window);

// A window's geometry made to lie within the available area: no larger, moved as little as it
// takes. frame: what the window manager adds around it.
QRect fittedToScreen(const QRect& geometry, const QRect& available, const QMargins& frame = {});

} // namespace WindowGeometry
