#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

// How a control follows the window's room beyond its designed size: each edge moves by its share
// of the extra width (left, right) or the extra height (top, bottom).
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
// smallest the window may be; room the user gives it beyond that goes where each control's
// Follow says.
class TwipLayout final : public QObject {
public:
    using Follow = TwipFollow;

    TwipLayout(QWidget& window, int width, int height);

    // Records where a control goes and how it follows the window's size; apply() puts it there.
    void place(QWidget* widget, int left, int top, int width, int height, Follow follow = {});
    // Sizes the window and every control for the current font and captions. Room the window had
    // beyond its designed size stays.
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
    // Puts every control where its twips and the window's present extra room say.
    void fit();

    QWidget& m_window;
    QSize m_size;
    std::vector<Placement> m_placements;
    double m_scale = 1.0;
    QSize m_designed; // in pixels, empty until the first apply()
};
