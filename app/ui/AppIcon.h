#pragma once

#include <QIcon>

// Clipwend's icon in every size it ships (the hicolor renderings of resources/clipwend.svg), so
// title bars, task switchers and docks each get a crisp size instead of a scaled one.
QIcon applicationIcon();
