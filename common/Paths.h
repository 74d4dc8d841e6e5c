#pragma once

#include <QString>

// Shared path and file routines. Paths use "/" separators; the root "/" stands where a drive root
// would. Callers build output names and command arguments from these results, so the edge rules
// (last separator, last dot anywhere in the path) are deliberate.
namespace Paths {

// Text up to and including the last "/"; empty when there is none.
QString folderPart(const QString& path);
// Text after the last "/"; the whole path when there is none.
QString fileNamePart(const QString& path);
// The path without its last extension: cut before the last "." when it stands at position 2 or
// later; a dot in a folder name counts too.
QString stripExtension(const QString& path);

// True when the path exists (a folder too); false for empty or missing paths. Never fails.
bool fileExists(const QString& path);
// True only for an existing folder (links to folders count). Never fails.
bool folderExists(const QString& path);

// Collapses doubled "/" separators in one left-to-right pass, each pair into one, so a run of n
// becomes n/2 rounded up, as output names have always been made; any run of leading "/" becomes
// exactly one, the root. No other character is touched.
QString collapseSeparators(const QString& path);

// The folder for a shell folder identifier (only 0, the Desktop, is known); empty if unknown.
QString specialFolder(int folderId);
// Where results go until the user picks a folder, followed by "/": the Desktop folder when it
// exists, else the Videos folder when it exists, else the home folder. Never fails.
QString defaultOutputFolder();

// The bytes of a path for system calls. A name read as bytes comes into a QString through
// NativeNames::decode, so a name that is not valid UTF-8 goes back out exactly as it was.
QByteArray nativePath(const QString& path);

} // namespace Paths
