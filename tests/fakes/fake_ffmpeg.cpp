// A stand-in for the converter, for what the real one cannot do on demand: odd reports, a run
// that lasts until the test lets it end, a crash, a failure after writing output.
//
// It reads what to do from the file given after "-i" (one key=value per line):
//   report=TEXT          a line of the description written to stderr (repeatable)
//   crlf=1               end report lines with CR LF instead of LF
//   probe-exit=N         exit code of a probe (no output file given)
//   encode-exit=N        exit code of an encode (an output file given)
//   encode-write=1       write the output file (a tiny but complete MP4) before ending
//   encode-write=partial write the beginning of an MP4 only, as a converter that ran out of room
//   encode-error=TEXT    last line written to stderr by an encode
//   crash=probe|encode   end by SIGSEGV in that mode
//   kill=encode          end an encode by SIGKILL, as when someone kills the converter
//   wait-for=PATH        before ending, wait until PATH exists (gives up after 120 s)
//   encode-wait-for=PATH the same in an encode only, once the output is opened
//   encode-sleep-ms=N    in an encode, take N milliseconds once the output is opened
//   progress-us=N        in an encode, tell the -progress file N microseconds are done before
//                        waiting (the file then says progress=end when the encode ends)
//   replace-with-fifo=PATH  after a probe, put a FIFO where PATH was (a source swapped under the run)
//   flood=N              after the report, N more bytes of description in 100-byte lines
//   quiet-encode=1       write nothing to stderr in an encode
//   encode-grow-source=1 in an encode, add a line to the source it reads, as a copy still being
//                        written would grow
//   describe-fds=1       write where stdin, stdout and stderr lead to stderr
// Like the real converter, it ends by itself on SIGTERM or SIGINT: after a short delay (200 ms,
// or stop-delay-ms=N) an encode
// finishes its output as a complete MP4, says "Exiting normally, received signal N." and exits
// with 255, as the real one closes a cut-short file properly. A stop must never take that file
// for a finished conversion.
// Every call is appended to $FAKE_FFMPEG_LOG, one line of arguments separated by TAB, and its
// process id to $FAKE_FFMPEG_PIDS, one a line, so a test can tell whether any is left running.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void noteStop(int signalNumber) { g_stopSignal = signalNumber; }

std::multimap<std::string, std::string> readInstructions(const std::string& path, bool* readable)
{
    std::multimap<std::string, std::string> result;
    std::ifstream in(path);
    *readable = bool(in);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            result.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    return result;
}

std::string value(const std::multimap<std::string, std::string>& in, const std::string& key, const std::string& fallback = {})
{
    const auto it = in.find(key);
    return it == in.end() ? fallback : it->second;
}

std::string linkOf(int fd)
{
    char buffer[4096];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(proc.c_str(), buffer, sizeof buffer - 1);
    return n < 0 ? std::string("closed") : std::string(buffer, size_t(n));
}

void logCall(int argc, char** argv)
{
    if (const char* pids = std::getenv("FAKE_FFMPEG_PIDS"))
        std::ofstream(pids, std::ios::app) << ::getpid() << '\n';
    const char* log = std::getenv("FAKE_FFMPEG_LOG");
    if (!log)
        return;
    std::ofstream out(log, std::ios::app);
    for (int i = 1; i < argc; ++i)
        out << (i > 1 ? "\t" : "") << argv[i];
    out << '\n';
}

void waitFor(const std::string& path)
{
    for (int i = 0; i < 24000 && ::access(path.c_str(), F_OK) != 0 && !g_stopSignal; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Top-level boxes: "ftyp", an empty "moov" and an "mdat" of four bytes.
const char kMp4[] = "\0\0\0\x10"
                    "ftypisom\0\0\x02\0"
                    "\0\0\0\x08"
                    "moov"
                    "\0\0\0\x0c"
                    "mdat"
                    "data";

void writeCompleteMp4(const std::string& output) { std::ofstream(output, std::ios::binary).write(kMp4, sizeof kMp4 - 1); }

// What the real converter does once a stop signal came: it finishes what it has, then exits.
int endByStop(bool encode, const std::string& output, long delayMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (encode)
        writeCompleteMp4(output);
    std::fprintf(stderr, "Exiting normally, received signal %d.\n", int(g_stopSignal));
    return 255;
}

} // namespace

int main(int argc, char** argv)
{
    struct sigaction stop {};
    stop.sa_handler = noteStop;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);
    logCall(argc, argv);
    std::string input, output, progress;
    bool encode = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-i" && i + 1 < argc)
            input = argv[++i];
        else if (arg == "-b:v" && i + 1 < argc)
            ++i;
        else if (arg == "-progress" && i + 1 < argc)
            progress = argv[++i];
        else if (arg == "-y")
            encode = true;
        else
            output = arg;
    }
    bool readable = false;
    const auto in = readInstructions(input, &readable);
    if (!readable) {
        std::fprintf(stderr, "%s: No such file or directory\n", input.c_str());
        return 1;
    }
    const long stopDelayMs = std::atol(value(in, "stop-delay-ms", "200").c_str());
    const std::string end = value(in, "crlf") == "1" ? "\r\n" : "\n";
    if (value(in, "describe-fds") == "1")
        std::fprintf(stderr, "stdin=%s%sstdout=%s%s", linkOf(0).c_str(), end.c_str(), linkOf(1).c_str(), end.c_str());
    const bool quiet = encode && value(in, "quiet-encode") == "1";
    for (auto [it, last] = in.equal_range("report"); it != last && !quiet; ++it)
        std::fprintf(stderr, "%s%s", it->second.c_str(), end.c_str());
    const long flood = std::atol(value(in, "flood", "0").c_str());
    const std::string line(99, 'x');
    for (long written = 0; written < flood; written += 100)
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);

    const std::string wait = value(in, "wait-for");
    if (!wait.empty())
        waitFor(wait);
    if (value(in, "crash") == (encode ? "encode" : "probe")) {
        // Ended by the signal itself, as a real crash ends: a sanitizer's handler would turn it
        // into a plain exit code.
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    }
    if (!encode && g_stopSignal)
        return endByStop(false, output, stopDelayMs);
    if (!encode) {
        const std::string swapped = value(in, "replace-with-fifo");
        if (!swapped.empty() && ::unlink(swapped.c_str()) == 0)
            ::mkfifo(swapped.c_str(), 0600);
        return std::atoi(value(in, "probe-exit", "1").c_str());
    }

    // The partial file stops inside "mdat", which claims more than follows.
    const std::string write = value(in, "encode-write");
    if (write == "1")
        writeCompleteMp4(output);
    else if (write == "partial")
        std::ofstream(output, std::ios::binary)
            .write("\0\0\0\x10"
                   "ftypisom\0\0\x02\0"
                   "\0\0\x10\0"
                   "mdat"
                   "da",
                   26);
    if (value(in, "encode-grow-source") == "1")
        std::ofstream(input, std::ios::app) << "grown=1\n";
    const std::string progressDone = value(in, "progress-us");
    if (!progress.empty() && !progressDone.empty())
        std::ofstream(progress, std::ios::app) << "out_time_us=" << progressDone << "\nprogress=continue\n";
    for (long slept = std::atol(value(in, "encode-sleep-ms", "0").c_str()); slept > 0 && !g_stopSignal; slept -= 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string encodeWait = value(in, "encode-wait-for");
    if (!encodeWait.empty())
        waitFor(encodeWait);
    if (g_stopSignal)
        return endByStop(true, output, stopDelayMs);
    if (value(in, "kill") == "encode")
        std::raise(SIGKILL);
    if (!progress.empty())
        std::ofstream(progress, std::ios::app) << "progress=end\n";
    const std::string error = value(in, "encode-error");
    if (!error.empty())
        std::fprintf(stderr, "frame=   10 fps=0.0 q=-1.0 size=       0kB\r%s\n", error.c_str());
    return std::atoi(value(in, "encode-exit", "0").c_str());
}
