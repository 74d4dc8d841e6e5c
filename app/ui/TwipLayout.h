#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

// The window's fixed geometry in twips, grown with the font. The twips were drawn for Arial at
// 9 points: at that size (or smaller) every control sits exactly where the twips put it. A larger
// font scales the whole window, and so does a caption that would not fit its box (a longer
// translation), so nothing is cut while the layout keeps its shape.
class TwipLayout {
public:
    TwipLayout(QWidget& window, int width, int height) : m_window(window), m_size(width, height) {}

    // Records where a control goes; apply() puts it there.
    void place(QWidget* widget, int left, int top, int width, int height);
    // Sizes the window and every control for the current font and captions.
    void apply();

    double scale() const { return m_scale; }
    int toPixels(int twips) const;

    // The font size the twips were drawn for.
    static constexpr double kDesignPointSize = 9.0;

private:
    struct Placement {
        QPointer<QWidget> widget;
        QRect twips;
    };

    double scaleForFont() const;
    double scaleForCaptions() const;

    QWidget& m_window;
    QSize m_size;
    std::vector<Placement> m_placements;
    double m_scale = 1.0;
};
