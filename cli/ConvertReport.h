#pragma once

#include "convert/RunTally.h"
#include "convert/SourceResult.h"

#include <QByteArray>
#include <QString>

// What `clipwend --convert` tells scripts and people: one line per finished source on standard
// output, one summary line on standard error.
namespace ConvertReport {

// One field of a report line, kept on one line for scripts: a backslash becomes \\, a tab \t, a
// carriage return \r and a line feed \n. Every other byte stays as it is, so a name that is not
// valid UTF-8 comes out as its exact bytes.
QByteArray escapeField(const QByteArray& field);

// The status word TAB source TAB output TAB detail LF. The path fields are native bytes
// (Paths::nativePath of a path, or the exact bytes of an argument); an empty output is written
// "-". detail is the target kb/s of a converted or planned source, else the reason, in UTF-8.
QByteArray reportLine(SourceResult::Status status, const QByteArray& source, const QByteArray& output, const QString& detail);
// The same with the paths as texts, turned into native bytes by Paths::nativePath.
QByteArray reportLine(SourceResult::Status status, const QString& source, const QString& output, const QString& detail);
// The line of one source's result; withTrashField (--trash-source) adds a fifth field before the
// line end: "trashed" when the source went to the trash, "would move" for a dry run's source that
// would, the reason it stayed where it is, or "-" when it was no whole result's. Scripts that read
// four fields are not given a fifth they did not ask for.
QByteArray reportLine(const SourceResult& result, bool withTrashField = false);

// "0:07", "3:12", "1:02:03": whole seconds as a clock shows them.
QString clockText(qint64 seconds);

struct Totals {
    RunTally tally;
    qint64 elapsedMs = 0;
    bool interrupted = false;
    bool dryRun = false;
    bool trashSources = false; // --trash-source: the summary counts the sources moved
};

// "clipwend: 17 converted, 2 unreadable, 1 failed in 3:12"; a dry run counts "planned" instead of
// "converted"; partial, skipped and stopped sources are counted only when there are some; after
// an interruption "(interrupted)" follows. With trashSources, the sources moved to the trash and
// their size ("3 moved to the trash (12.6 MB, free once the trash is emptied)"), those that stayed
// where they were, or in a dry run those that would move. No line end.
QString summaryLine(const Totals& totals);

} // namespace ConvertReport
