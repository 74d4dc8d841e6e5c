#include "app/ui/TwipLayout.h"

#include "app/ui/Twips.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace {

// The width a caption needs in its control. A push button's own size hint adds a minimum width
// that a short caption such as "..." does not need, so it is measured from its text.
int captionWidth(const QWidget& widget)
{
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        return button->fontMetrics().horizontalAdvance(button->text()) + 2 * (margin + frame);
    }
    return widget.sizeHint().width();
}

bool hasCaption(const QWidget& widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return !button->text().isEmpty();
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return !label->text().isEmpty();
    return false;
}

// Labels and option buttons were drawn a pixel or two lower than their text: they grow around
// their middle, where the neighbouring controls expect their text.
void growToCaptionHeight(QWidget& widget)
{
    if (!qobject_cast<QLabel*>(&widget) && !qobject_cast<QAbstractButton*>(&widget))
        return;
    const int needed = widget.sizeHint().height();
    if (needed <= widget.height())
        return;
    QRect box = widget.geometry();
    box.adjust(0, -(needed - box.height()) / 2, 0, 0);
    box.setHeight(needed);
    widget.setGeometry(box);
}

} // namespace

TwipLayout::TwipLayout(QWidget& window, int width, int height) : m_window(window), m_size(width, height)
{
    m_window.installEventFilter(this);
}

void TwipLayout::place(QWidget* widget, int left, int top, int width, int height, Follow follow)
{
    m_placements.push_back({widget, QRect(left, top, width, height), follow});
}

int TwipLayout::toPixels(int twips) const { return Twips::ToPixels(twips, &m_window, m_scale); }

double TwipLayout::scaleForFont() const { return QFontInfo(m_window.font()).pointSizeF() / kDesignPointSize; }

double TwipLayout::scaleForCaptions() const
{
    double scale = 1.0;
    for (const Placement& p : m_placements) {
        if (!p.widget || !hasCaption(*p.widget))
            continue;
        const int designed = Twips::ToPixels(p.twips.width(), p.widget);
        if (designed > 0)
            scale = std::max(scale, double(captionWidth(*p.widget)) / designed);
    }
    return scale;
}

void TwipLayout::apply()
{
    m_scale = std::max({1.0, scaleForFont(), scaleForCaptions()});
    const QSize designed(toPixels(m_size.width()), toPixels(m_size.height()));
    const QSize extra = m_designed.isEmpty() ? QSize(0, 0) : (m_window.size() - m_designed).expandedTo(QSize(0, 0));
    m_designed = designed;
    m_window.setMinimumSize(designed);
    // A maximised or full-screen window keeps the size the desktop gave it.
    if (!(m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        m_window.resize(designed + extra);
    fit();
}

void TwipLayout::fit()
{
    const QSize extra = (m_window.size() - m_designed).expandedTo(QSize(0, 0));
    const auto share = [](double part, int room) { return int(std::lround(part * room)); };
    for (const Placement& p : m_placements) {
        if (!p.widget)
            continue;
        QRect box = Twips::ToPixels(p.twips.x(), p.twips.y(), p.twips.width(), p.twips.height(), p.widget, m_scale);
        box.adjust(share(p.follow.left, extra.width()), share(p.follow.top, extra.height()), share(p.follow.right, extra.width()),
                   share(p.follow.bottom, extra.height()));
        p.widget->setGeometry(box);
        growToCaptionHeight(*p.widget);
    }
}

bool TwipLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::Resize && !m_designed.isEmpty())
        fit();
    return false;
}
