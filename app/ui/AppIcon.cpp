#include "app/ui/AppIcon.h"

#include <QDir>

// The icons are a resource of the static widgets library, which registers only when called for.
static void initIconResources() { Q_INIT_RESOURCE(clipwend); }

QIcon applicationIcon()
{
    static const bool registered = (initIconResources(), true);
    Q_UNUSED(registered);
    QIcon icon;
    const QDir sizes(QStringLiteral(":/clipwend/icons"));
    for (const QString& name : sizes.entryList(QDir::Files))
        icon.addFile(sizes.filePath(name)); // each PNG tells its own size
    return icon;
}
