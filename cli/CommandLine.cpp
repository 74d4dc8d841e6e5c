#include "cli/CommandLine.h"

#include "common/NativeNames.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "common/SystemCalls.h"
#include "common/TextNumbers.h"
#include "common/UniqueFd.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

// Where a run's paths and choices come from (the process, the stored choices, a --files-from
// list), and the answers that need no conversion.
namespace CommandLine {

namespace {

const QString kProgram = QStringLiteral("clipwend");

// What keeps a named output folder from taking the MP4s, in the words of a usage error: "does not
// exist", "is not a folder" (a file, a device), or why it cannot be looked at.
QString folderProblem(const QString& folder)
{
    struct stat info {};
    if (folder.isEmpty() || ::stat(Paths::nativePath(folder).constData(), &info) != 0) {
        const int error = folder.isEmpty() ? ENOENT : errno;
        return error == ENOENT || error == ENOTDIR
            ? QStringLiteral("does not exist")
            : QStringLiteral("cannot be looked at: ") + QString::fromLocal8Bit(std::strerror(error));
    }
    return QStringLiteral("is not a folder");
}

} // namespace

QString currentFolder()
{
    std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? NativeNames::decode(folder.get()) : QString();
}

// Drops the "." and empty parts a shell user types ("./clip.avi", "dir//clip.avi"). A ".." stays:
// after a linked folder it leads where the link's target lies, which only the file system knows,
// and the row must name what a user chose.
QString absolutePath(const QString& path, const QString& currentFolder)
{
    const bool relative = !path.startsWith(QLatin1Char('/'));
    if (path.isEmpty() || (relative && currentFolder.isEmpty()))
        return {};
    const QString joined = relative ? currentFolder + QLatin1Char('/') + path : path;
    QStringList parts;
    for (const QString& part : joined.split(QLatin1Char('/')))
        if (!part.isEmpty() && part != QLatin1String("."))
            parts.append(part);
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QString quoted(const QString& value)
{
    QString text;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            text += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            text += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            text += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            text += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QList<QByteArray> argumentsOf(int argc, const char* const argv[])
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

Defaults readDefaults()
{
    Defaults defaults;
    defaults.quality = StoredChoices::Quality.storedText();
    defaults.saveToFolder = StoredChoices::SaveToFolder.storedText();
    defaults.saveBesideSource = StoredChoices::SaveBesideSource.storedText();
    // A default folder that cannot be told is empty, and a conversion into it is refused.
    defaults.outputFolder = StoredChoices::OutputFolder.storedText();
    defaults.processorCores = QThread::idealThreadCount();
    return defaults;
}

void checkOutputFolder(Parsed& parsed)
{
    if (parsed.mode != Mode::Convert || parsed.convert.save != SaveChoice::OutputFolder)
        return;
    const QString& folder = parsed.convert.outputFolder;
    if (Paths::folderExists(folder))
        return;
    QString error;
    if (parsed.convert.outputFolderGiven)
        error = QStringLiteral("the output folder ") + quoted(folder) + QLatin1Char(' ') + folderProblem(folder);
    else if (folder.isEmpty())
        error = QStringLiteral("no output folder is stored; give --output-folder DIR or --beside-source");
    else
        error = QStringLiteral("the stored output folder ") + quoted(folder) + QLatin1Char(' ') + folderProblem(folder)
            + QStringLiteral("; give --output-folder DIR or --beside-source");
    parsed = usageError(error);
}

QStringList listedPaths(const QByteArray& list, bool nullSeparated)
{
    QStringList paths;
    for (const QByteArray& entry : list.split(nullSeparated ? '\0' : '\n'))
        if (!entry.isEmpty())
            paths.append(NativeNames::decode(entry));
    return paths;
}

namespace {

// The whole of one list, or the usage error that says why it cannot be taken.
std::variant<QByteArray, QString> readList(const QString& name, bool nullSeparated)
{
    const bool standardInput = name == QLatin1String("-");
    const QString what = standardInput ? QStringLiteral("standard input") : quoted(name);
    // A FIFO is read to its end like any file: `--files-from <(find ...)` is such a list.
    const UniqueFd opened(standardInput ? -1 : ::open(Paths::nativePath(name).constData(), O_RDONLY | O_CLOEXEC));
    const int fd = standardInput ? STDIN_FILENO : opened.get();
    QByteArray list;
    char buffer[65536];
    ssize_t got = fd < 0 ? -1 : 0;
    while (fd >= 0 && (got = retryOnInterrupt([&] { return ::read(fd, buffer, sizeof buffer); })) > 0)
        list.append(buffer, got);
    if (got < 0)
        return QStringLiteral("the list ") + what + QStringLiteral(" cannot be read: ")
            + QString::fromLocal8Bit(std::strerror(errno));
    // `find -print0` without -0 would come as one line cut at its first NUL: a name no file has,
    // or worse, the first clip converted under the last clip's name. No name holds a NUL byte.
    if (!nullSeparated && list.contains('\0'))
        return QStringLiteral("the list ") + what
            + QStringLiteral(" holds NUL bytes; give -0 (--null) for a list whose names end with NUL bytes");
    return list;
}

} // namespace

void readFilesFrom(Parsed& parsed)
{
    if (parsed.mode != Mode::Convert)
        return;
    // Every list is read before anything is converted, so a list that cannot be taken stops the
    // run before it starts.
    QStringList listed;
    for (const QString& name : std::as_const(parsed.filesFrom)) {
        const auto list = readList(name, parsed.nullSeparated);
        if (const QString* error = std::get_if<QString>(&list)) {
            parsed = usageError(*error);
            return;
        }
        listed += listedPaths(std::get<QByteArray>(list), parsed.nullSeparated);
    }
    parsed.paths += listed;
}

Parsed fromProcess(int argc, const char* const argv[])
{
    Parsed parsed = parse(argumentsOf(argc, argv), readDefaults());
    checkOutputFolder(parsed);
    readFilesFrom(parsed);
    return parsed;
}

// The lines GNU tools print; the holder and year are those of packaging/copyright.
QString versionText()
{
    return kProgram + QLatin1Char(' ') + QStringLiteral(CLIPWEND_VERSION) + QLatin1Char('\n')
        + QStringLiteral("Copyright (C) 2026 Veltrane\n"
                         "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                         "This is free software: you are free to change and redistribute it.\n"
                         "There is NO WARRANTY, to the extent permitted by law.");
}

QString usageErrorLine(const QString& error)
{
    return kProgram + QStringLiteral(": ") + error + QStringLiteral(". Try '") + kProgram + QStringLiteral(" --help'.");
}

namespace {

// Returns false when the text could not be written (a closed or full stream), so the caller does
// not claim success.
bool print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    return std::fflush(stream) == 0 && written;
}

} // namespace

int answerWithoutWindow(const Parsed& parsed, std::FILE* output, std::FILE* errors)
{
    switch (parsed.mode) {
    case Mode::Help: return print(output, helpText()) ? ExitAllConverted : ExitSomeNotConverted;
    case Mode::Version: return print(output, versionText() + QLatin1Char('\n')) ? ExitAllConverted : ExitSomeNotConverted;
    case Mode::usageError: print(errors, usageErrorLine(parsed.error) + QLatin1Char('\n')); return ExitUsageError;
    // Converting and the window are main()'s to start, never answered here.
    case Mode::Convert:
    case Mode::Window:
    case Mode::WindowWithPaths: break;
    }
    return ExitUsageError;
}

QString noWindowLine()
{
    return kProgram + QStringLiteral(": this build of Clipwend has no window; convert without one with '") + kProgram
        + QStringLiteral(" --convert FILE_OR_FOLDER...'. Try '") + kProgram + QStringLiteral(" --help'.");
}

int answerNoWindow(std::FILE* errors)
{
    print(errors, noWindowLine() + QLatin1Char('\n'));
    return ExitUsageError;
}

QStringList absolutePaths(const QStringList& paths)
{
    QStringList absolute;
    const QString current = currentFolder();
    for (const QString& path : paths)
        if (const QString made = absolutePath(path, current); !made.isEmpty())
            absolute.append(made);
    return absolute;
}

} // namespace CommandLine
