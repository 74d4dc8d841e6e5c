#pragma once

#include <QString>

// The main window's progress bar as the converter's waits and the conversion run see it, so they
// can be tested without the window: a text and a value from 0 to 100 that may be fractional.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual QString progressText() const = 0;
    virtual void setProgressText(const QString& text) = 0;
    virtual double progressValue() const = 0;
    virtual void setProgressValue(double value) = 0;
};

// A bar that nobody sees, for runs without a window: it keeps what it is told, since the run
// reads its text and value back.
class UnseenProgress final : public ProgressDisplay {
public:
    QString progressText() const override { return m_text; }
    void setProgressText(const QString& text) override { m_text = text; }
    double progressValue() const override { return m_value; }
    void setProgressValue(double value) override { m_value = value; }

private:
    QString m_text;
    double m_value = 0;
};
