#include "app/ui/PointerRules.h"

#include "common/BusyPointer.h"

#include <QMouseEvent>
#include <QWidget>

PointerRules::PointerRules(BusyPointer& window, QObject* parent) : QObject(parent), m_window(window) {}

void PointerRules::useDefaultPointerOver(QWidget* widget)
{
    m_default.insert(widget);
    watch(widget);
}

void PointerRules::useHandPointerOver(QWidget* widget)
{
    m_hand.insert(widget);
    watch(widget);
}

void PointerRules::watch(QWidget* widget)
{
    widget->setMouseTracking(true); // moves without a pressed button must arrive too
    widget->installEventFilter(this);
}

bool PointerRules::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::Enter)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A move over a child control belongs to that child, not to the frame or window around it.
    if (event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (widget->childAt(pos))
            return false;
    }
    if (m_hand.contains(watched))
        applyHandPointerRule(m_window);
    else if (m_default.contains(watched))
        applyDefaultPointerRule(m_window);
    return false;
}
