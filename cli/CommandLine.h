#pragma once

#include "common/StoredChoices.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The command line. `clipwend [FILE_OR_FOLDER...]` opens the window; `clipwend --convert
// [OPTIONS] FILE_OR_FOLDER...` converts without one; `--help` and `--version` print and end.
// Parse() is pure: the window's stored choices come in as texts, so the window and the terminal
// agree, and the command line never writes a setting.
namespace CommandLine {

// Exit statuses scripts can rely on.
inline constexpr int ExitAllConverted = 0; // also after --help and --version
inline constexpr int ExitSomeNotConverted = 1;
inline constexpr int ExitUsageError = 2;     // nothing was converted
inline constexpr int ExitInterrupted = 130;  // Ctrl+C or SIGTERM, as a shell reports SIGINT
inline constexpr int ExitReportClosed = 141; // standard output closed, as a shell reports SIGPIPE

enum class Mode { Window, WindowWithPaths, Help, Version, Convert, UsageError };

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
};

struct Parsed {
    Mode mode = Mode::Window;
    ConvertOptions convert; // with Convert
    // The file and folder arguments in order, decoded so that Main::NativePath gives back each
    // argument's exact bytes, also for a name that is not valid UTF-8.
    QStringList paths;
    QString error; // with UsageError: what is wrong, one line without the program name
};

// The arguments after the program name, as the exact bytes the process was given.
QList<QByteArray> ArgumentsOf(int argc, const char* const argv[]);

// Pure: options may stand anywhere before "--", later ones override earlier ones, and "--opt=value"
// equals "--opt value". --help and --version answer as soon as they are met.
Parsed Parse(const QList<QByteArray>& arguments, const Defaults& defaults);

// The stored choices (the output folder is the Desktop folder when absent) and the number of
// processor cores. Never fails and writes nothing.
Defaults ReadDefaults();

// Turns a conversion into a usage error when its output folder does not exist, so nothing is
// converted into a folder that is not there.
void CheckOutputFolder(Parsed& parsed);

// ArgumentsOf, ReadDefaults, Parse and CheckOutputFolder in one: what main() acts on.
Parsed FromProcess(int argc, const char* const argv[]);

// The paths as a drop carries them: absolute, a relative one taken against the current folder
// (read as bytes, so a folder name that is not UTF-8 survives), "." and empty parts left out. An
// empty argument, or a relative one when the current folder is gone, names nothing and is left
// out. A ".." stays: after a linked folder only the file system knows where it leads.
QStringList AbsolutePaths(const QStringList& paths);

QString HelpText();
QString VersionText(); // "clipwend 1.0.0", then the copyright and license lines
// The one line a usage error prints on standard error, without its line end.
QString UsageErrorLine(const QString& error);

// Answers help, version and usage errors on the right stream and returns the exit status.
// Needs no QCoreApplication, so it works without a display.
int AnswerWithoutWindow(const Parsed& parsed);

} // namespace CommandLine
