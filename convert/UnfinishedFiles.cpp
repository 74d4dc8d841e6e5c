#include "convert/UnfinishedFiles.h"

#include <QMutex>
#include <QSet>
#include <unistd.h>

namespace UnfinishedFiles {
namespace {

// Never destroyed: the files may be removed from an exit handler, after static objects have gone.
struct Listed {
    QMutex lock;
    QSet<QByteArray> paths;
};
Listed& listed()
{
    static auto* const files = new Listed;
    return *files;
}

} // namespace

void Add(const QByteArray& path)
{
    const QMutexLocker locker(&listed().lock);
    listed().paths.insert(path);
}

void Forget(const QByteArray& path)
{
    const QMutexLocker locker(&listed().lock);
    listed().paths.remove(path);
}

void RemoveAll()
{
    const QMutexLocker locker(&listed().lock);
    for (const QByteArray& path : std::as_const(listed().paths))
        ::unlink(path.constData());
    listed().paths.clear();
}

} // namespace UnfinishedFiles
