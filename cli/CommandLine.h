#pragma once

#include "common/StoredChoices.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>

// The command line. `clipwend [FILE_OR_FOLDER...]` opens the window; `clipwend --convert
// [OPTIONS] FILE_OR_FOLDER...` converts without one; `--help` and `--version` print and end.
// parse() is pure: the window's stored choices come in as texts, so the window and the terminal
// agree, and the command line never writes a setting.
namespace CommandLine {

// Exit statuses scripts can rely on.
inline constexpr int ExitAllConverted = 0; // also after --help and --version
inline constexpr int ExitSomeNotConverted = 1;
inline constexpr int ExitUsageError = 2;     // nothing was converted
inline constexpr int ExitInterrupted = 130;  // Ctrl+C, SIGTERM, SIGQUIT or SIGHUP, as a shell reports SIGINT
inline constexpr int ExitReportClosed = 141; // standard output closed, as a shell reports SIGPIPE

enum class Mode { Window, WindowWithPaths, Help, Version, Convert, usageError };

enum class SaveChoice { OutputFolder, BesideSource };

// What an option not given on the command line falls back to: the window's stored choices as
// texts (StoredChoices gives the defaults of absent keys and reads them), and the number of
// processor cores.
struct Defaults {
    QString quality = StoredChoices::Quality.defaultText();
    QString saveToFolder = StoredChoices::SaveToFolder.defaultText();
    QString saveBesideSource = StoredChoices::SaveBesideSource.defaultText();
    QString outputFolder;
    int processorCores = 1;
};

struct ConvertOptions {
    int quality = 100; // percent, 1 to 100
    SaveChoice save = SaveChoice::OutputFolder;
    QString outputFolder;           // with OutputFolder: as given, or the stored "Text1"
    bool outputFolderGiven = false; // from --output-folder rather than the stored choice
    int jobs = 1;                   // conversions at once, at least 1
    bool quiet = false;             // no live status line
    bool skipExisting = false;      // a complete MP4 not older than its source is left as it is
    bool keepFolders = false;       // below the output folder, the named folders' trees again
    bool dryRun = false;            // probe and name, write nothing
    bool trashSource = false;       // each source whose whole MP4 is proven goes to the trash
};

struct Parsed {
    Mode mode = Mode::Window;
    ConvertOptions convert; // with Convert
    // The file and folder arguments in order, then those of the --files-from list, decoded so
    // that Paths::nativePath gives back each one's exact bytes, also for a name that is not UTF-8.
    QStringList paths;
    QStringList filesFrom;      // with Convert: the --files-from lists in the order given, "-" for standard input
    bool nullSeparated = false; // its paths end with NUL bytes rather than line ends
    QString error;              // with usageError: what is wrong, one line without the program name
};

// The arguments after the program name, as the exact bytes the process was given.
QList<QByteArray> argumentsOf(int argc, const char* const argv[]);

// Pure: options may stand anywhere before "--", later ones override earlier ones, and "--opt=value"
// equals "--opt value". Short options as getopt reads them: "-j 4", "-j4", "-qn", "-qo DIR".
// --help and --version answer as soon as they are met.
Parsed parse(const QList<QByteArray>& arguments, const Defaults& defaults);
// A usage error with this text.
Parsed usageError(const QString& error);
// A value quoted for a message; control characters are escaped so the message stays one line.
QString quoted(const QString& value);

// The stored choices (the output folder is the Desktop folder when absent) and the number of
// processor cores. Never fails and writes nothing.
Defaults readDefaults();

// Turns a conversion into a usage error when its output folder is not a folder that is there (it
// is missing, a file, or cannot be looked at), so nothing is converted into a folder that is not
// there; the error says which.
void checkOutputFolder(Parsed& parsed);

// The paths of a --files-from list: one a line, or each ended by a NUL byte, with their exact
// bytes. Empty entries (a blank line, the end of the last line) name nothing and are left out.
QStringList listedPaths(const QByteArray& list, bool nullSeparated);
// Appends the paths of the --files-from list, read to its end; a list that cannot be read turns
// the conversion into a usage error that names it.
void readFilesFrom(Parsed& parsed);

// argumentsOf, readDefaults, parse, checkOutputFolder and readFilesFrom in one: what main() acts on.
Parsed fromProcess(int argc, const char* const argv[]);

// The current folder, read as bytes so that a folder name that is not UTF-8 survives; empty when
// it is gone (removed while the shell stood in it).
QString currentFolder();
// The path made absolute against the given current folder, "." and empty parts left out. Empty
// for an empty path, and for a relative one without a current folder: those name nothing. A ".."
// stays: after a linked folder only the file system knows where it leads.
QString absolutePath(const QString& path, const QString& currentFolder);
// The paths as a drop carries them: absolutePath() against the current folder, those that name
// nothing left out.
QStringList absolutePaths(const QStringList& paths);

QString helpText();
QString versionText(); // "clipwend 1.0.0", then the copyright and license lines
// The one line a usage error prints on standard error, without its line end.
QString usageErrorLine(const QString& error);

// Answers help, version and usage errors on the right stream and returns the exit status.
// Needs no QCoreApplication, so it works without a display. Tests pass streams of their own.
int answerWithoutWindow(const Parsed& parsed, std::FILE* output = stdout, std::FILE* errors = stderr);

// The line a program built without the window (CLIPWEND_GUI=OFF) prints on standard error when it
// is asked for the window, without its line end: it says so and how to convert instead.
QString noWindowLine();
// Prints noWindowLine() on errors and returns ExitUsageError: nothing was opened or converted.
int answerNoWindow(std::FILE* errors = stderr);

} // namespace CommandLine
