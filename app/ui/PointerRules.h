#pragma once

#include <QObject>
#include <QSet>

class BusyPointer;
class QWidget;

// Applies the main window's pointer rules on mouse moves: the hand over push buttons, the
// default arrow over the background, frames, labels, options and the folder box. Only the
// innermost registered control under the pointer decides, as each control has its own event.
class PointerRules final : public QObject {
    Q_OBJECT
public:
    explicit PointerRules(BusyPointer& window, QObject* parent = nullptr);

    void useDefaultPointerOver(QWidget* widget);
    void useHandPointerOver(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);

    BusyPointer& m_window;
    QSet<const QObject*> m_hand;
    QSet<const QObject*> m_default;
};
