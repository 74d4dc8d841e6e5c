#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>

// The files of conversions in progress (temporary outputs, converter reports), which must not
// outlive the program. Closing the window, a stop signal or a lost display end the program
// without running the destructors that would otherwise remove them, and an interrupted command
// line ends early too; each removes what is listed here first, once its converters have ended
// (a converter that still ran could create its output again by name).
//
// What a SIGKILL or a power cut leaves behind cannot be removed by the program that made it, so
// every such name carries its maker, for people and for a later run, and every such file is held
// under an exclusive flock for as long as it is in use: a later run removes only what no one holds.
// A pid alone proves nothing: a run in another PID namespace (a container) has pids we cannot see,
// and hosts whose names differ only in what the name's reduction drops ("lab.1", "lab-1") share a
// tag, e.g. on a network folder. The lock belongs to the open file description, which the
// converter inherits, so it lasts as long as any process still writes the file.
namespace UnfinishedFiles {

// Native paths; safe to call from any thread.
void add(const QByteArray& path);
void forget(const QByteArray& path);
// Removes every listed file, and from then on every file as it is listed. For the last moments of
// the program.
void removeAll();

// The program's last moments begin: from now on nothing is published (Publish refuses), so a
// converter cut short by the end cannot leave its file under a final name, however complete the
// file looks. Call before the converters are stopped.
void stopPublishing();
// Runs rename, which puts a finished file under its final name, unless stopPublishing came first;
// the two are decided under one lock, so a publish is either done before the end began or not at
// all. Returns rename's result, or -1 with errno ECANCELED when refused.
int publish(const std::function<int()>& rename);

// "<host>-<pid>" of this process, the host name kept to letters, digits and "-": the maker's part
// of every name listed here. A name carries it followed by "-" and its random part.
QByteArray ownerTag();

// createExclusively (common/SystemCalls.h), then takes the exclusive lock that tells sweepers the
// file is in use, on the descriptor returned. The file is listed (as pathOf gives its native path
// for its name) in the same step as it is created, so the program's end, whenever it comes, either
// finds it listed or keeps it from being made (ECANCELED). A file that a sweeper took between the
// creation and the lock is left to it and another name drawn. Returns -1 with errno set when no
// file can be created.
int createHeld(int folderFd, const std::function<QString(const QString& randomPart)>& nameFor, mode_t mode, QString* name,
               const std::function<QByteArray(const QString& name)>& pathOf, const std::function<QString()>& randomPart = {});

// Removes from the folder at folderPath, open as folderFd, what processes of this machine that
// are gone left there. ownerPartOf gives the part of a name that reads "<host>-<pid>-<random>", or
// nothing for a name that is not one of ours. Only regular files of this user go, never through a
// link, only when no process we can see has that pid, and only when we can take their lock at
// once and the name still leads to the file we locked. Each folder is looked through once per
// process: leftovers come from runs before this one.
void removeLeftovers(const QByteArray& folderPath, int folderFd,
                     const std::function<QByteArray(const QByteArray& name)>& ownerPartOf);

} // namespace UnfinishedFiles
