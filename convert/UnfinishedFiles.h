#pragma once

#include <QByteArray>

// The files of conversions in progress (temporary outputs, converter reports), which must not
// outlive the program. Closing the window, a stop signal or a lost display end the program
// without running the destructors that would otherwise remove them, and an interrupted command
// line ends early too; each removes what is listed here first, once its converters have ended
// (a converter that still ran could create its output again by name).
namespace UnfinishedFiles {

// Native paths; safe to call from any thread.
void Add(const QByteArray& path);
void Forget(const QByteArray& path);
// Removes every listed file. For the last moments of the program.
void RemoveAll();

} // namespace UnfinishedFiles
