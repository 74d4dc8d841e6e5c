// The text of `clipwend --help`, kept apart so the parser stays short. The options come from their
// table; the report format here is what scripts rely on: change it together with the report.
#include "cli/CommandLine.h"
#include "cli/CommandLineOptions.h"

namespace CommandLine {

namespace {

// The column where an option's description begins, as GNU tools line them up.
constexpr qsizetype kDescriptionColumn = 27;

// "  -o, --output-folder DIR  write the MP4 files into DIR, which must exist", one line for each
// line of the description.
QString optionLines(OptionGroup group)
{
    // Each option of the group adds its lines in table order. With no option in the group, the
    // result is empty. Each listed option ends with a line end, so the caller's next text starts
    // on a new line.
    QString text;
    for (const Option& option : options()) {
        // --convert is in the Mode group, which helpText never asks for, so it appears only in the
        // usage lines and never in an option list.
        if (option.group != group)
            continue;
        // An option without a letter gets six blanks, as wide as "  -o, ", so every long name
        // begins in the same column whether or not it has a short form.
        QString head = option.letter != 0 ? QStringLiteral("  -") + QLatin1Char(option.letter) + QStringLiteral(", ")
                                          : QStringLiteral("      ");
        head += QLatin1String(option.name);
        // Only an option with a value name shows one, as in "--jobs N"; a flag's head ends at its
        // name.
        if (option.takesValue())
            head += QLatin1Char(' ') + QLatin1String(option.valueName);
        // Two blanks always follow the head, and then leftJustified pads to column 27 without
        // cutting. "  -o, --output-folder DIR" is 25 characters; with the two blanks it is exactly
        // 27. "  -j, --jobs N" is 14, plus two is 16, padded with 11 more. A head longer than 25
        // would push its description right rather than lose the gap.
        head = (head + QStringLiteral("  ")).leftJustified(kDescriptionColumn);
        // The same 27 blanks start every further line of a description, so continuation lines sit
        // under its first line.
        const QString indent(kDescriptionColumn, QLatin1Char(' '));
        // The description is read as UTF-8, and each line end inside it is followed by the indent.
        // So --jobs's "(default: the number of processor cores)" starts at column 27 on its own
        // line.
        text += head + QString::fromUtf8(option.description).replace(QLatin1Char('\n'), QLatin1Char('\n') + indent)
            + QLatin1Char('\n');
    }
    return text;
}

} // namespace

// Fixed text is wrapped around two option tables: the Convert group after the usage and report
// lines, and the Answer group after "Other options:".
QString helpText()
{
    // The "--" row is written by hand, not taken from the table, and is padded to the same column
    // 27. The report escapes are doubled in the source, so the help shows \\, \t, \r and \n
    // literally. The exit statuses listed are the values of ExitAllConverted,
    // ExitSomeNotConverted, ExitUsageError, ExitInterrupted and ExitReportClosed in CommandLine.h;
    // a change to one must be made to both.
    return QStringLiteral("Usage: clipwend [FILE_OR_FOLDER...]\n"
                          "       clipwend --convert [OPTIONS] FILE_OR_FOLDER...\n"
                          "       clipwend --convert [OPTIONS] --files-from LIST [FILE_OR_FOLDER...]\n"
                          "\n"
                          "Converts AVI videos to MP4 with ffmpeg.\n"
                          "\n"
                          "Without --convert, opens the Clipwend window with the given files, and the files\n"
                          "below the given folders, in its list, as dropping them on the list would.\n"
                          "\n"
                          "With --convert, converts the given files and the AVI files below the given\n"
                          "folders without a window, several at once. As each source finishes, one\n"
                          "tab-separated line goes to standard output:\n"
                          "  STATUS  SOURCE  OUTPUT or -  TARGET KB/S or REASON\n"
                          "STATUS is converted, partial (a damaged or cut source: the MP4 is no whole copy),\n"
                          "unreadable, failed, skipped (--skip-existing), planned (--dry-run) or stopped\n"
                          "(an interruption came first); the target is given for converted and planned\n"
                          "sources, the reason for the others.\n"
                          "A backslash, tab, carriage return or line feed inside a field is written as\n"
                          "\\\\, \\t, \\r or \\n; other bytes of a name are written as they are, but on a\n"
                          "terminal other control characters show as \\xHH.\n"
                          "A summary line goes to standard error at the end (after a dry run, a second\n"
                          "one gives the MP4 files' estimated size and the free space), and on a terminal\n"
                          "a status line shows the progress. When the MP4 files will not fit where they\n"
                          "go, a warning line on standard error says so first, and the run goes on.\n"
                          "\n"
                          "Options for --convert (the defaults are the window's last choices):\n")
        + optionLines(OptionGroup::Convert)
        + QStringLiteral("      --                   end of the options: later arguments are files or\n"
                         "                           folders even when they begin with \"-\"\n"
                         "Short options may be bundled (-qn) and take their value attached (-j4, -oDIR);\n"
                         "a long option may take it after \"=\" (--jobs=4).\n"
                         "The command line never changes the window's choices.\n"
                         "\n"
                         "Other options:\n")
        + optionLines(OptionGroup::Answer)
        + QStringLiteral("\n"
                         "Exit status:\n"
                         "  0    every source was converted (or skipped, or planned by a dry run)\n"
                         "  1    at least one source was not converted\n"
                         "  2    usage error: nothing was converted\n"
                         "  130  interrupted by Ctrl+C, SIGTERM, SIGQUIT or SIGHUP: finished MP4 files\n"
                         "       are kept, unfinished ones removed, and every other source is stopped\n"
                         "  141  standard output was closed (its reader went away): stopped the same way\n"
                         "\n"
                         "Examples:\n"
                         "  clipwend ~/Videos/holiday.avi\n"
                         "  clipwend --convert -o ~/MP4 --quality 80 ~/Videos\n"
                         "  clipwend --convert -o ~/MP4 --keep-folders --skip-existing ~/Videos\n"
                         "  find ~/Videos -iname '*.avi' -print0 | clipwend --convert -o ~/MP4 -0 --files-from -\n"
                         "  clipwend --convert --beside-source -j2 -- -odd-name.avi\n");
}

} // namespace CommandLine
