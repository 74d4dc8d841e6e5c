#pragma once

#include <QByteArray>

// The files of conversions in progress (temporary outputs, converter reports), which must not
// outlive the program. Closing the window ends the program at once, without running the
// destructors that would otherwise remove them, and an interrupted command line ends early too;
// both remove what is listed here first. A converter still writing into a removed temporary
// file writes into nothing that anyone will see.
namespace UnfinishedFiles {

// Native paths; safe to call from any thread.
void Add(const QByteArray& path);
void Forget(const QByteArray& path);
// Removes every listed file. For the last moments of the program.
void RemoveAll();

} // namespace UnfinishedFiles
