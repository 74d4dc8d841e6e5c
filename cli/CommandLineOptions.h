#pragma once

#include "cli/CommandLine.h"

#include <optional>
#include <span>

// The command line's options, each in one entry: what the parser dispatches on, what `--help`
// lists, and what the man page and the shell completion must name (a test holds them to it).
namespace CommandLine {

// What the command line says, before the stored choices fill the gaps.
struct Given {
    std::optional<Mode> answer; // --help or --version: answered at once
    bool convert = false;
    std::optional<int> quality;
    std::optional<QString> outputFolder;
    bool besideSource = false;
    std::optional<int> jobs;
    bool quiet = false;
    bool skipExisting = false;
    bool keepFolders = false;
    bool dryRun = false;
    bool trashSource = false;
    QStringList filesFrom;      // every list, read one after the other as tar -T reads them
    QString nullSpelled;        // "-0" or "--null" when given
    QString firstConvertOption; // named in the error when --convert is missing
};

// Where `--help` lists an option.
enum class OptionGroup {
    Mode,    // --convert: the usage lines tell of it
    Convert, // works only with --convert
    Answer,  // --help, --version: print and end
};

struct Option {
    const char* name;      // "--jobs"
    char letter;           // 'j' for "-j", or 0
    const char* valueName; // "N" in the help, or nullptr for an option that takes no value
    const char* wanted;    // what a missing value was to be: "a number"
    OptionGroup group;
    const char* description; // the help's lines for it, separated by line ends
    // Takes the option in, with its value (empty for a flag) and its name as the user wrote it,
    // "-j" or "--jobs"; an error text when the value is wrong.
    std::optional<QString> (*take)(Given& given, const QString& value, const QString& spelled);

    bool takesValue() const { return valueName != nullptr; }
};

// In the order `--help` lists them.
std::span<const Option> options();

} // namespace CommandLine
