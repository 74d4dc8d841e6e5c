#include "filelist/FolderFiles.h"

#include "common/Failure.h"
#include "common/NativeNames.h"
#include "common/Paths.h"
#include "filelist/DirectoryEntries.h"
#include "filelist/NameRules.h"

#include <QByteArrayView>
#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace FolderWalk {
namespace {

bool nameIsHidden(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == u'/')
        --end;
    const qsizetype start = path.lastIndexOf(u'/', end - 1) + 1;
    return end > start && path[start] == u'.';
}

// The facts of a path from its own status and, for a link, its target's.
PathFacts factsOf(const struct stat& own, const struct stat& target, bool hidden)
{
    PathFacts facts;
    facts.isFolder = S_ISDIR(target.st_mode);
    facts.device = target.st_dev;
    facts.inode = target.st_ino;
    if (facts.isFolder)
        facts.attributes |= Directory;
    else if (S_ISREG(target.st_mode))
        facts.attributes |= Archive;
    if (S_ISLNK(own.st_mode))
        facts.attributes |= ReparsePoint;
    if (hidden)
        facts.attributes |= Hidden;
    return facts;
}

Failure fileNotFound(const QString& path)
{
    return {Failure::FileNotFound, QCoreApplication::translate("FolderWalk", "File not found: %1").arg(path)};
}

} // namespace

std::optional<PathFacts> inspectPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray native = Paths::nativePath(path);
    struct stat own {};
    if (::lstat(native.constData(), &own) != 0)
        return std::nullopt;
    struct stat target = own;
    if (S_ISLNK(own.st_mode) && ::stat(native.constData(), &target) != 0)
        return std::nullopt;
    return factsOf(own, target, nameIsHidden(path));
}

bool fileIsAccessible(const QString& path)
{
    return !path.isEmpty() && opensAsRegularFileAt(AT_FDCWD, Paths::nativePath(path).constData());
}

FolderReading::FolderReading(const QString& folder, int parentFd, const QByteArray& nameInParent)
    : m_folder(folder.endsWith(u'/') ? folder : folder + u'/'),
      m_entries(std::make_unique<DirectoryEntries>(m_folder, parentFd, nameInParent))
{
    const int error = m_entries->openError();
    // Like a directory search on a folder that is gone or closed to us: nothing found.
    if (error != 0 && error != ENOENT && error != ENOTDIR && error != EACCES && error != EPERM && error != ELOOP)
        m_searchFailure = Failure::fromErrno(error, m_folder);
}

FolderReading::~FolderReading() = default;

bool FolderReading::isOpen() const { return m_entries->isOpen(); }
int FolderReading::openError() const { return m_entries->openError(); }
dev_t FolderReading::device() const { return m_entries->status().st_dev; }
ino_t FolderReading::inode() const { return m_entries->status().st_ino; }

Expected<void> FolderReading::read(const QString& pattern, QStringList* subfolderNames)
{
    const WildcardPattern wildcard(pattern);
    for (;;) {
        const Expected<bool> more = m_entries->next();
        if (!more) {
            m_searchFailure = more.failure();
            sortFound();
            return more.failure();
        }
        if (!*more)
            break;
        const DirectoryEntries::Kind kind = m_entries->kind();
        if (kind == DirectoryEntries::Kind::Folder) {
            // Any name opens on Linux, so every subfolder is walked; one that is not UTF-8
            // keeps its exact bytes, for opening it and for the paths of the files below it.
            if (subfolderNames)
                subfolderNames->append(NativeNames::decode(QByteArrayView(m_entries->name())));
            continue;
        }
        const QByteArrayView raw(m_entries->name());
        if (kind != DirectoryEntries::Kind::RegularFile || !wildcard.mayMatch(raw))
            continue;
        // A name that is not UTF-8 still becomes a row; the converter gets its exact bytes.
        QString name = NativeNames::decode(raw);
        // Whether it opens is asked by the caller (fileIsAccessible), so that a tree's files
        // are opened once each: the opens are most of the time an add over a large tree takes.
        if (wildcard.matches(name))
            m_found.push_back({std::move(name), raw.toByteArray()});
    }
    sortFound();
    return {};
}

void FolderReading::sortFound()
{
    std::sort(m_found.begin(), m_found.end(),
              [](const FoundFile& a, const FoundFile& b) { return ntfsNameLess(a.name, b.name); });
}

Expected<const std::vector<FolderReading::FoundFile>*> FolderReading::searchResult() const
{
    if (m_searchFailure)
        return *m_searchFailure;
    return &m_found;
}

bool FolderReading::fileIsAccessible(const FoundFile& file) const
{
    return m_entries->opensAsRegularFile(file.nativeName.constData());
}

Expected<int> FolderReading::fileAttributes(const FoundFile& file) const
{
    struct stat own {};
    if (!m_entries->statusOf(file.nativeName.constData(), false, own))
        return fileNotFound(m_folder + file.name);
    struct stat target = own;
    if (S_ISLNK(own.st_mode) && !m_entries->statusOf(file.nativeName.constData(), true, target))
        return fileNotFound(m_folder + file.name);
    return factsOf(own, target, file.name.startsWith(u'.')).attributes;
}

Expected<bool> FolderReading::hasExactly(const FoundFile& file, int attributes) const
{
    if (bool(attributes & Hidden) != file.name.startsWith(u'.'))
        return false;
    const Expected<int> own = fileAttributes(file);
    if (!own)
        return own.failure();
    return *own == attributes;
}

Expected<QStringList> filesInFolder(QString folder, const QString& pattern)
{
    FolderReading reading(folder);
    if (const Expected<void> read = reading.read(pattern, nullptr); !read)
        return read.failure();
    const Expected<const std::vector<FolderReading::FoundFile>*> found = reading.searchResult();
    if (!found)
        return found.failure();
    QStringList names;
    for (const FolderReading::FoundFile& file : **found)
        if (reading.fileIsAccessible(file))
            names.append(file.name);
    return names;
}

} // namespace FolderWalk
