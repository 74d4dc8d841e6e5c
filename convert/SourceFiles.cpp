#include "convert/SourceFiles.h"

#include "common/MainPaths.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

bool identityOf(const QString& path, std::pair<quint64, quint64>* identity)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(Main::NativePath(path).constData(), &info) != 0)
        return false;
    *identity = {quint64(info.st_dev), quint64(info.st_ino)};
    return true;
}

} // namespace

QString SourceFiles::ResolvedPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = info.absoluteDir().canonicalPath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName());
}

void SourceFiles::add(const QString& path)
{
    std::pair<quint64, quint64> identity;
    if (identityOf(path, &identity))
        m_identities.insert(identity);
    m_resolvedPaths.insert(ResolvedPath(path));
}

bool SourceFiles::containsFile(const QString& output) const
{
    std::pair<quint64, quint64> identity;
    if (identityOf(output, &identity))
        return m_identities.contains(identity);
    return m_resolvedPaths.contains(ResolvedPath(output));
}
