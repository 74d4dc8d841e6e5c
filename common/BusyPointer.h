#pragma once

// The main window's mouse pointer kinds. The hourglass is the busy state: while it shows, removing
// and clearing rows do nothing, and moving the mouse never replaces it.
enum PointerKind : int {
    DefaultPointer = 0,
    ArrowPointer = 1,
    Hourglass = 11,
    CustomPointer = 99,
};

// The main window's pointer as long procedures see it, so they can be tested without the window.
class BusyPointer {
public:
    virtual ~BusyPointer() = default;
    virtual int mousePointer() const = 0;
    virtual void setMousePointer(int kind) = 0;
    bool isBusy() const { return mousePointer() == Hourglass; }
};

// The pointer rules of the main window: one check, then at most one change, so a busy pointer
// is never replaced by moving the mouse.
inline void applyDefaultPointerRule(BusyPointer& window)
{
    if (!window.isBusy())
        window.setMousePointer(DefaultPointer);
}

inline void applyHandPointerRule(BusyPointer& window)
{
    if (!window.isBusy())
        window.setMousePointer(CustomPointer);
}
