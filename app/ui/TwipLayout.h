#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

// How a control follows the window's room beyond its designed size: each edge moves by its share
// of the extra width (left, right) or the extra height (top, bottom). Where the screen leaves less
// than the designed height, the same shares take the missing height away.
struct TwipFollow {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The window's geometry in twips, grown with the font. The twips were drawn for Arial at 9 points:
// at that size (or smaller) the window opens with every control exactly where the twips put it. A
// larger font scales the whole window, and so does a caption that would not fit its box (a longer
// translation), so nothing is cut while the layout keeps its shape. That scaled size is also the
// smallest the window may be, as far as its screen holds it: on a smaller screen one control (the
// list) gives up height first, down to its smallest, and the content scrolls inside the window
// for what still does not fit. Room the user gives the window beyond the designed size goes
// where each control's Follow says.
class TwipLayout final : public QObject {
public:
    using Follow = TwipFollow;

    // The controls lie on content, which fills the window or, where the window is smaller than
    // the content can become, scrolls inside it.
    TwipLayout(QWidget& window, QWidget& content, int width, int height);

    // Records where a control goes and how it follows the window's size; apply() puts it there.
    void place(QWidget* widget, int left, int top, int width, int height, Follow follow = {});
    // The control that gives up height first where the screen is too small, and the smallest
    // height in pixels it may give up to.
    void setYielding(QWidget* widget, std::function<int()> smallestHeight);
    // Sizes the window and every control for the current font, captions and screen. Room the
    // window had beyond its designed size stays, as far as the screen holds it.
    void apply();

    double scale() const { return m_scale; }
    int toPixels(int twips) const;

    // The font size the twips were drawn for.
    static constexpr double kDesignPointSize = 9.0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placement {
        QPointer<QWidget> widget;
        QRect twips;
        Follow follow;
    };

    double scaleForFont() const;
    double scaleForCaptions() const;
    // How much height the yielding control can give up at the present scale.
    int yieldableHeight() const;
    // The window's client size that its screen's free area holds, frame included.
    QSize screenRoom() const;
    // Bounds the window's smallest size, and its size, by what its screen holds.
    void fitToScreen();
    // Puts every control where its twips and the content's present room say.
    void fit();

    QWidget& m_window;
    QWidget& m_content;
    QSize m_size;
    std::vector<Placement> m_placements;
    QPointer<QWidget> m_yielding;
    std::function<int()> m_smallestYieldingHeight;
    double m_scale = 1.0;
    QSize m_designed; // in pixels, empty until the first apply()
    bool m_screenWatched = false;
};
