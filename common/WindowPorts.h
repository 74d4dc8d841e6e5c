#pragma once

#include <QString>

// The narrow views of the main window that long procedures work through, so they can be tested
// without the whole window.

// The main window's mouse pointer kinds. The hourglass is the busy state: removing and clearing
// rows wait for it to end, and moving the mouse never replaces it.
enum PointerKind : int {
    DefaultPointer = 0,
    ArrowPointer = 1,
    Hourglass = 11,
    CustomPointer = 99,
};

class BusyPointer {
public:
    virtual ~BusyPointer() = default;
    virtual int mousePointer() const = 0;
    virtual void setMousePointer(int kind) = 0;
    bool isBusy() const { return mousePointer() == Hourglass; }
};

// The file list: one row per source path, positions counted from 1.
class FileRows {
public:
    virtual ~FileRows() = default;
    virtual int rowCount() const = 0;
    virtual QString rowText(int position) const = 0;
    // Appends one row holding path; no check of any kind.
    virtual void AddFileRow(const QString& path) = 0;
    // True when a row's text equals path exactly (case-sensitive).
    virtual bool ListContains(const QString& path) const = 0;
};

// The progress bar: a text and a value from 0 to 100 that may be fractional.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual QString progressText() const = 0;
    virtual void setProgressText(const QString& text) = 0;
    virtual double progressValue() const = 0;
    virtual void setProgressValue(double value) = 0;
};

// The pointer rules of the main window: one check, then at most one change, so a busy pointer
// is never replaced by moving the mouse.
inline void ApplyDefaultPointerRule(BusyPointer& window)
{
    if (!window.isBusy())
        window.setMousePointer(DefaultPointer);
}

inline void ApplyHandPointerRule(BusyPointer& window)
{
    if (!window.isBusy())
        window.setMousePointer(CustomPointer);
}
