#pragma once

#include <QString>

// The main window's progress bar as the conversion run sees it, so it can be tested without the
// window: a text and a value from 0 to 100 that may be fractional.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual QString progressText() const = 0;
    virtual void setProgressText(const QString& text) = 0;
    virtual double progressValue() const = 0;
    virtual void setProgressValue(double value) = 0;
};
