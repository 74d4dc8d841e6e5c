#include "convert/SourceFiles.h"

#include "common/NativeNames.h"
#include "common/Paths.h"

#include <QDir>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace {

bool identityOf(const QString& path, std::pair<quint64, quint64>* identity)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(Paths::nativePath(path).constData(), &info) != 0)
        return false;
    *identity = {quint64(info.st_dev), quint64(info.st_ino)};
    return true;
}

// The path the system resolves name to, links and all, in the program's spelling of names;
// nothing when it does not exist.
std::optional<QString> realPath(const QString& name)
{
    char* const real = ::realpath(Paths::nativePath(name).constData(), nullptr);
    if (!real)
        return std::nullopt;
    const QString resolved = NativeNames::decode(QByteArrayView(real));
    ::free(real);
    return resolved;
}

} // namespace

QString SourceFiles::resolvedPath(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path);
    if (const std::optional<QString> real = realPath(absolute))
        return *real;
    // A file not made yet: its folder resolved, its name as given.
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash > 0 ? absolute.left(slash) : QStringLiteral("/");
    if (const std::optional<QString> real = realPath(folder))
        return QDir::cleanPath(*real + QLatin1Char('/') + absolute.mid(slash + 1));
    return absolute;
}

void SourceFiles::add(const QString& path)
{
    // A source that exists is known by its identity alone: an output that resolves to the same
    // path exists too and so has that identity; resolving every path of a long list would hold
    // the start of a run for a noticeable moment.
    std::pair<quint64, quint64> identity;
    if (identityOf(path, &identity))
        m_identities.insert(identity);
    else
        m_resolvedPaths.insert(resolvedPath(path));
}

bool SourceFiles::containsFile(const QString& output) const
{
    std::pair<quint64, quint64> identity;
    if (identityOf(output, &identity))
        return m_identities.contains(identity);
    return m_resolvedPaths.contains(resolvedPath(output));
}
