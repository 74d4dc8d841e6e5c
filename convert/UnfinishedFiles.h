#pragma once

#include <QByteArray>
#include <functional>

// The files of conversions in progress (temporary outputs, converter reports), which must not
// outlive the program. Closing the window, a stop signal or a lost display end the program
// without running the destructors that would otherwise remove them, and an interrupted command
// line ends early too; each removes what is listed here first, once its converters have ended
// (a converter that still ran could create its output again by name).
//
// What a SIGKILL or a power cut leaves behind cannot be removed by the program that made it, so
// every such name carries its maker: a later run on the same machine removes those whose process
// is gone.
namespace UnfinishedFiles {

// Native paths; safe to call from any thread.
void Add(const QByteArray& path);
void Forget(const QByteArray& path);
// Removes every listed file. For the last moments of the program.
void RemoveAll();

// "<host>-<pid>" of this process, the host name kept to letters, digits and "-": the maker's part
// of every name listed here. A name carries it followed by "-" and its random part.
QByteArray OwnerTag();

// Removes from the folder at folderPath, open as folderFd, what processes of this machine that
// are gone left there. ownerPartOf gives the part of a name that reads "<host>-<pid>-<random>", or
// nothing for a name that is not one of ours. Only regular files of this user go, never through a
// link, and only when no process has that pid any more. Each folder is looked through once per
// process: leftovers come from runs before this one.
void RemoveLeftovers(const QByteArray& folderPath, int folderFd,
                     const std::function<QByteArray(const QByteArray& name)>& ownerPartOf);

} // namespace UnfinishedFiles
