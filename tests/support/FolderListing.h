#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <sys/stat.h>

// What a folder holds, to compare before and after a run.
namespace FolderListing {

// Every file and folder below a folder, relative to it, sorted.
inline QStringList Contents(const QString& folder)
{
    QStringList found;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        found << QDir(folder).relativeFilePath(entries.next());
    found.sort();
    return found;
}

// The same, each with its type, mode and modification time; empty when one cannot be looked at.
inline QStringList stamped(const QString& folder)
{
    QStringList found;
    for (const QString& entry : Contents(folder)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(QDir(folder).filePath(entry)).constData(), &info) != 0)
            return {};
        found << entry + QStringLiteral(" %1 %2.%3").arg(info.st_mode, 0, 8).arg(info.st_mtim.tv_sec).arg(info.st_mtim.tv_nsec);
    }
    return found;
}

} // namespace FolderListing
