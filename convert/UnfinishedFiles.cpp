#include "convert/UnfinishedFiles.h"

#include <QMutex>
#include <QSet>
#include <unistd.h>

namespace UnfinishedFiles {
namespace {

QMutex g_lock;
QSet<QByteArray>& listed()
{
    static QSet<QByteArray> paths;
    return paths;
}

} // namespace

void Add(const QByteArray& path)
{
    const QMutexLocker locker(&g_lock);
    listed().insert(path);
}

void Forget(const QByteArray& path)
{
    const QMutexLocker locker(&g_lock);
    listed().remove(path);
}

void RemoveAll()
{
    const QMutexLocker locker(&g_lock);
    for (const QByteArray& path : std::as_const(listed()))
        ::unlink(path.constData());
    listed().clear();
}

} // namespace UnfinishedFiles
