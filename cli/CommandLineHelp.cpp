// The text of `clipwend --help`, kept apart so the parser stays short. The options and the report
// format here are what scripts rely on; change them together with the parser and the report.
#include "cli/CommandLine.h"

namespace CommandLine {

QString HelpText()
{
    return QStringLiteral("Usage: clipwend [FILE_OR_FOLDER...]\n"
                          "       clipwend --convert [OPTIONS] FILE_OR_FOLDER...\n"
                          "\n"
                          "Converts AVI videos to MP4 with ffmpeg.\n"
                          "\n"
                          "Without --convert, opens the Clipwend window with the given files, and the files\n"
                          "below the given folders, in its list, as dropping them on the list would.\n"
                          "\n"
                          "With --convert, converts the given files and the AVI files below the given\n"
                          "folders without a window, several at once. As each source finishes, one\n"
                          "tab-separated line goes to standard output:\n"
                          "  converted|unreadable|failed  SOURCE  OUTPUT or -  TARGET KB/S or REASON\n"
                          "A backslash, tab, carriage return or line feed inside a field is written as\n"
                          "\\\\, \\t, \\r or \\n; other bytes of a name are written as they are, but on a\n"
                          "terminal other control characters show as \\xHH.\n"
                          "A summary line goes to standard error at the end, and on a terminal a status\n"
                          "line shows the progress.\n"
                          "\n"
                          "Options for --convert (the defaults are the window's last choices):\n"
                          "  --quality PERCENT     the share of the source bitrate the MP4 gets,\n"
                          "                        a whole number from 1 to 100\n"
                          "  --output-folder DIR   write the MP4 files into DIR, which must exist\n"
                          "  --beside-source       write each MP4 file into its source's folder\n"
                          "  --jobs N              convert N sources at once\n"
                          "                        (default: the number of processor cores)\n"
                          "  --quiet               show no status line\n"
                          "  --                    end of the options: later arguments are files or\n"
                          "                        folders even when they begin with \"-\"\n"
                          "The command line never changes the window's choices.\n"
                          "\n"
                          "Other options:\n"
                          "  -h, --help            show this help and exit\n"
                          "  --version             show the version and exit\n"
                          "\n"
                          "Exit status:\n"
                          "  0    every source was converted\n"
                          "  1    at least one source was not converted\n"
                          "  2    usage error: nothing was converted\n"
                          "  130  interrupted by Ctrl+C or SIGTERM: finished MP4 files are kept,\n"
                          "       unfinished ones removed\n"
                          "  141  standard output was closed (its reader went away): stopped the same way\n"
                          "\n"
                          "Examples:\n"
                          "  clipwend ~/Videos/holiday.avi\n"
                          "  clipwend --convert --output-folder ~/MP4 --quality 80 ~/Videos\n"
                          "  clipwend --convert --beside-source --jobs 2 -- -odd-name.avi\n");
}

} // namespace CommandLine
