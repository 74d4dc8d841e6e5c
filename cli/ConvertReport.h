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
// The line of one source's result.
QByteArray reportLine(const SourceResult& result);

// "0:07", "3:12", "1:02:03": whole seconds as a clock shows them.
QString clockText(qint64 seconds);

struct Totals {
    RunTally tally;
    qint64 elapsedMs = 0;
    bool interrupted = false;
    bool dryRun = false;
};

// "clipwend: 17 converted, 2 unreadable, 1 failed in 3:12"; a dry run counts "planned" instead of
// "converted"; partial, skipped and stopped sources are counted only when there are some; after
// an interruption "(interrupted)" follows. No line end.
QString summaryLine(const Totals& totals);

} // namespace ConvertReport
