#include "app/ui/TwipLayout.h"

#include "app/ui/Twips.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>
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

TwipLayout::TwipLayout(QWidget& window, QWidget& content, int width, int height)
    : m_window(window), m_content(content), m_size(width, height)
{
    m_window.installEventFilter(this);
    m_content.installEventFilter(this);
}

void TwipLayout::place(QWidget* widget, int left, int top, int width, int height, Follow follow)
{
    m_placements.push_back({widget, QRect(left, top, width, height), follow});
}

void TwipLayout::setYielding(QWidget* widget, std::function<int()> smallestHeight)
{
    m_yielding = widget;
    m_smallestYieldingHeight = std::move(smallestHeight);
}

int TwipLayout::toPixels(int twips) const { return Twips::toPixels(twips, &m_window, m_scale); }

double TwipLayout::scaleForFont() const { return QFontInfo(m_window.font()).pointSizeF() / kDesignPointSize; }

double TwipLayout::scaleForCaptions() const
{
    double scale = 1.0;
    for (const Placement& p : m_placements) {
        if (!p.widget || !hasCaption(*p.widget))
            continue;
        const int designed = Twips::toPixels(p.twips.width(), p.widget);
        if (designed > 0)
            scale = std::max(scale, double(captionWidth(*p.widget)) / designed);
    }
    return scale;
}

int TwipLayout::yieldableHeight() const
{
    if (!m_yielding || !m_smallestYieldingHeight)
        return 0;
    for (const Placement& p : m_placements) {
        if (p.widget == m_yielding)
            return std::max(0, Twips::toPixels(p.twips.height(), p.widget, m_scale) - m_smallestYieldingHeight());
    }
    return 0;
}

QSize TwipLayout::screenRoom() const
{
    const QScreen* screen = m_window.screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QSize room = screen->availableGeometry().size();
    // The window manager's frame, as far as it is known: it lies on the screen too.
    if (const QWindow* handle = m_window.windowHandle()) {
        const QMargins frame = handle->frameMargins();
        room -= QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    }
    return room.expandedTo(QSize(1, 1));
}

void TwipLayout::apply()
{
    m_scale = std::max({1.0, scaleForFont(), scaleForCaptions()});
    const QSize designed(toPixels(m_size.width()), toPixels(m_size.height()));
    const QSize extra = m_designed.isEmpty() ? QSize(0, 0) : (m_window.size() - m_designed).expandedTo(QSize(0, 0));
    m_designed = designed;
    m_content.setMinimumSize(designed.width(), designed.height() - yieldableHeight());
    m_window.setMinimumSize(designed.boundedTo(screenRoom()));
    // A maximised or full-screen window keeps the size the desktop gave it.
    if (!(m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        m_window.resize(designed + extra);
    fitToScreen();
    // Until the window is shown nothing lays the content out; the controls are placed for the
    // window's size already.
    if (!m_window.isVisible())
        m_content.resize(m_window.size().expandedTo(m_content.minimumSize()));
    fit();
}

void TwipLayout::fitToScreen()
{
    if (m_designed.isEmpty())
        return;
    const QSize room = screenRoom();
    // A page that cannot be shown whole in the screen's height always has its scroll bar: the
    // window makes room for it, so that the page does not scroll sideways too.
    const int bar = m_content.minimumHeight() > room.height() ? m_window.style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    const QSize smallest(m_designed.width() + bar, m_designed.height());
    m_window.setMinimumSize(smallest.boundedTo(room));
    if (m_window.width() < m_window.minimumWidth())
        m_window.resize(m_window.minimumWidth(), m_window.height());
    if (!(m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        && (m_window.width() > room.width() || m_window.height() > room.height()))
        m_window.resize(m_window.size().boundedTo(room));
}

void TwipLayout::fit()
{
    // Beyond the designed size the room is shared out; below it only height is given up, by the
    // yielding control, and the content is never made smaller than that allows.
    const QSize room = m_content.size() - m_designed;
    const QSize extra(std::max(room.width(), 0), std::max(room.height(), -yieldableHeight()));
    const auto share = [](double part, int amount) { return int(std::lround(part * amount)); };
    for (const Placement& p : m_placements) {
        if (!p.widget)
            continue;
        QRect box = Twips::toPixels(p.twips.x(), p.twips.y(), p.twips.width(), p.twips.height(), p.widget, m_scale);
        box.adjust(share(p.follow.left, extra.width()), share(p.follow.top, extra.height()), share(p.follow.right, extra.width()),
                   share(p.follow.bottom, extra.height()));
        p.widget->setGeometry(box);
        growToCaptionHeight(*p.widget);
    }
}

bool TwipLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (m_designed.isEmpty())
        return false;
    if (watched == &m_content && event->type() == QEvent::Resize) {
        fit();
    } else if (watched == &m_window && event->type() == QEvent::Show) {
        // Only a shown window has a native window to tell its screen and frame.
        fitToScreen();
        if (QWindow* handle = m_window.windowHandle(); handle && !m_screenWatched) {
            m_screenWatched = true;
            // Another screen may have another resolution as well as another size.
            connect(handle, &QWindow::screenChanged, this, [this] { apply(); });
        }
    }
    return false;
}
