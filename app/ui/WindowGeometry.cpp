#include "app/ui/WindowGeometry.h"

#include "common/Failure.h"
#include "common/StoredChoices.h"

#include <QByteArray>
#include <QWidget>

namespace WindowGeometry {

void Save(const QWidget& window)
{
    try {
        StoredChoices::WindowGeometry.store(QString::fromLatin1(window.saveGeometry().toBase64()));
    } catch (const Failure&) {}
}

void Restore(QWidget& window)
{
    const QString stored = StoredChoices::WindowGeometry.value();
    if (!stored.isEmpty())
        window.restoreGeometry(QByteArray::fromBase64(stored.toLatin1()));
}

} // namespace WindowGeometry
