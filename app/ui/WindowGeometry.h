#pragma once

class QWidget;

// Where the main window was and how large, kept from one run to the next.
namespace WindowGeometry {

// Stores the window's place, size and maximised state. A store that cannot be written changes
// nothing: the window is closing, and the failure has already been reported when the user's
// choices were saved into the same store.
void Save(const QWidget& window);
// Puts the window back as stored; Qt moves or shrinks it onto a screen when the stored place no
// longer fits one. Without a stored geometry, or with one Qt cannot read, the window keeps its
// opening size.
void Restore(QWidget& window);

} // namespace WindowGeometry
