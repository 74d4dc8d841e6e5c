// The table of options. Adding one here gives it to the parser and to `--help`; the man page
// (packaging/clipwend.1) and the bash completion must then name it too.
#include "cli/CommandLineOptions.h"

#include <array>
#include <limits>

namespace CommandLine {

namespace {

using Taken = std::optional<QString>;

// Only plain digits count: a sign, blanks or a fraction in a count are a slip, not a request.
std::optional<int> wholeNumber(const QString& text, int minimum, int maximum)
{
    // An empty value, as from "--jobs=", names no number.
    if (text.isEmpty())
        return std::nullopt;
    // Any character outside 0 to 9 rejects the text: "+4", " 4", "4.0" and "-1" all give nothing.
    // Leading zeros pass, so "007" is 7.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    // toInt clears ok when the digits are too many for an int, for example "99999999999", so an
    // overflow fails here instead of wrapping.
    const int value = text.toInt(&ok);
    // The bounds are inclusive: with 1 to 100, "0" and "101" fail, while "1" and "100" pass.
    if (!ok || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

// One function is made per flag member from its member pointer, so every flag entry in the table
// shares this body. Giving a flag twice just sets it again.
template <bool Given::*flag>
Taken setFlag(Given& given, const QString&, const QString&)
{
    // The value is always empty here: parse refuses an attached value for an option that takes
    // none before calling take.
    given.*flag = true;
    return std::nullopt;
}

// This records --help or --version. parse checks given.answer after each option and returns at
// once, so later arguments are not looked at.
template <Mode mode>
Taken answer(Given& given, const QString&, const QString&)
{
    given.answer = mode;
    return std::nullopt;
}

Taken takeQuality(Given& given, const QString& value, const QString& spelled)
{
    // A later --quality overrides an earlier one. A bad value leaves the field empty, but the
    // returned text makes parse end with a usage error, so the empty field is never used.
    given.quality = wholeNumber(value, 1, 100);
    // For example, "--quality 0" gives: --quality must be a whole number from 1 to 100, not "0".
    if (!given.quality)
        return spelled + QStringLiteral(" must be a whole number from 1 to 100, not ") + quoted(value);
    return std::nullopt;
}

Taken takeOutputFolder(Given& given, const QString& value, const QString& spelled)
{
    // Only emptiness is checked here. Whether the folder exists is judged later by
    // checkOutputFolder, which fromProcess runs after parsing.
    if (value.isEmpty())
        return spelled + QStringLiteral(" needs a folder, not an empty name");
    given.outputFolder = value;
    return std::nullopt;
}

Taken takeJobs(Given& given, const QString& value, const QString& spelled)
{
    // No upper bound applies beyond what an int holds. "-j0" fails the minimum of 1 with: -j must
    // be a whole number of at least 1, not "0".
    given.jobs = wholeNumber(value, 1, std::numeric_limits<int>::max());
    if (!given.jobs)
        return spelled + QStringLiteral(" must be a whole number of at least 1, not ") + quoted(value);
    return std::nullopt;
}

Taken takeFilesFrom(Given& given, const QString& value, const QString& spelled)
{
    if (value.isEmpty())
        return spelled + QStringLiteral(" needs a file, not an empty name");
    // Unlike the other value options, lists accumulate in the order given, and the same name given
    // twice is kept twice.
    given.filesFrom.append(value);
    return std::nullopt;
}

// The message names -0 or --null as the user wrote it.
Taken takeNull(Given& given, const QString&, const QString& spelled)
{
    // The spelling doubles as the flag: resolve treats a non-empty nullSpelled as --null given.
    given.nullSpelled = spelled;
    return std::nullopt;
}

// This is shorthand for the many Convert entries in the table below.
constexpr OptionGroup kConvert = OptionGroup::Convert;

// The parser finds an option by scanning this table and keeps the last entry whose name or letter
// matches, so each name and letter must appear only once. The Mode group keeps --convert out of
// the help's option lists, and out of firstConvertOption.
const std::array kOptions{
    Option{"--convert", 0, nullptr, nullptr, OptionGroup::Mode, "convert without a window", &setFlag<&Given::convert>},
    Option{"--quality", 0, "PERCENT", "a percentage", kConvert,
           "the share of the source bitrate the MP4 gets,\n"
           "a whole number from 1 to 100",
           &takeQuality},
    Option{"--output-folder", 'o', "DIR", "a folder", kConvert, "write the MP4 files into DIR, which must exist",
           &takeOutputFolder},
    Option{"--beside-source", 0, nullptr, nullptr, kConvert, "write each MP4 file into its source's folder",
           &setFlag<&Given::besideSource>},
    Option{"--keep-folders", 0, nullptr, nullptr, kConvert,
           "below the output folder, put each MP4 into the\n"
           "folders its source has below the named folder,\n"
           "that folder's own name first, as cp -r would\n"
           "(files named by themselves go into DIR itself)",
           &setFlag<&Given::keepFolders>},
    Option{"--skip-existing", 0, nullptr, nullptr, kConvert,
           "leave a source alone whose own whole MP4 is there\n"
           "(its time and length taken from the source):\n"
           "running the same command again finishes what is left",
           &setFlag<&Given::skipExisting>},
    Option{"--trash-source", 0, nullptr, nullptr, kConvert,
           "move each source to the desktop's trash once its MP4\n"
           "is proven whole and the source is unchanged since it\n"
           "was converted (skipped ones too); the report gets a\n"
           "fifth field: trashed, -, or why it stayed",
           &setFlag<&Given::trashSource>},
    Option{"--dry-run", 'n', nullptr, nullptr, kConvert,
           "probe each source and print the line it would get\n"
           "(planned, its MP4 and target), writing nothing",
           &setFlag<&Given::dryRun>},
    Option{"--files-from", 0, "LIST", "a file", kConvert,
           "convert the paths in the file LIST too, one a line\n"
           "(\"-\": standard input); empty lines are left out;\n"
           "several lists are read in order",
           &takeFilesFrom},
    Option{"--null", '0', nullptr, nullptr, kConvert,
           "the paths in LIST end with NUL bytes, as find -print0\n"
           "writes them, instead of line ends",
           &takeNull},
    Option{"--jobs", 'j', "N", "a number", kConvert,
           "convert N sources at once\n"
           "(default: the number of processor cores)",
           &takeJobs},
    Option{"--quiet", 'q', nullptr, nullptr, kConvert, "show no status line", &setFlag<&Given::quiet>},
    Option{"--help", 'h', nullptr, nullptr, OptionGroup::Answer, "show this help and exit", &answer<Mode::Help>},
    Option{"--version", 0, nullptr, nullptr, OptionGroup::Answer, "show the version and exit", &answer<Mode::Version>},
};

} // namespace

// The array has static storage, so the pointers to its entries that the parser keeps stay valid
// for the whole program.
std::span<const Option> options() { return kOptions; }

} // namespace CommandLine
