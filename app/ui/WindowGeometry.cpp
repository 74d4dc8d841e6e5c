#include "app/ui/WindowGeometry.h"

#include "common/StoredChoices.h"

#include <QByteArray>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace WindowGeometry {

void save(const QWidget& window)
{
    // Written as the window closes, when nobody is left to tell: a place not kept is no loss.
    (void)StoredChoices::WindowGeometry.store(QString::fromLatin1(window.saveGeometry().toBase64()));
}

QRect fittedToScreen(const QRect& geometry, const QRect& available, const QMargins& frame)
{
    const QRect room = available.marginsRemoved(frame);
    if (room.isEmpty())
        return geometry;
    QRect fitted(geometry.topLeft(), geometry.size().boundedTo(room.size()));
    fitted.moveLeft(std::clamp(fitted.left(), room.left(), room.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), room.top(), room.bottom() - fitted.height() + 1));
    return fitted;
}

void restore(QWidget& window)
{
    const QString stored = StoredChoices::WindowGeometry.storedText();
    if (stored.isEmpty() || !window.restoreGeometry(QByteArray::fromBase64(stored.toLatin1())))
        return;
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    const Qt::WindowStates state = window.windowState();
    const bool fillsScreen = state & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const QRect normal = fillsScreen ? window.normalGeometry() : window.geometry();
    const QRect fitted = fittedToScreen(normal, screen->availableGeometry(), frame);
    if (fitted == normal || normal.isEmpty())
        return;
    // A maximised window returns to its normal geometry later: that is what is set, under the
    // maximised state.
    if (fillsScreen)
        window.setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    window.setGeometry(fitted);
    if (fillsScreen)
        window.setWindowState(state);
}

} // namespace WindowGeometry
