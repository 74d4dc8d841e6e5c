#include "cli/CommandLine.h"

#include "common/Failure.h"
#include "common/MainPaths.h"
#include "common/NativeNames.h"
#include "common/Settings.h"
#include "common/TextNumbers.h"

#include <QFile>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <unistd.h>

namespace CommandLine {

namespace {

// The current folder as bytes: QDir::currentPath() would lose a folder name that is not UTF-8.
// Empty when the folder is gone (removed while the shell stood in it).
QString currentFolder()
{
    std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? NativeNames::Decode(folder.get()) : QString();
}

// Joins a relative path onto the current folder and drops the "." and empty parts a shell user
// types ("./clip.avi", "dir//clip.avi"). A ".." stays: after a linked folder it leads where the
// link's target lies, which only the file system knows, and the row must name what a user chose.
QString absoluteFrom(const QString& path, const QString& folder)
{
    const QString joined = path.startsWith(QLatin1Char('/')) ? path : folder + QLatin1Char('/') + path;
    QStringList parts;
    for (const QString& part : joined.split(QLatin1Char('/')))
        if (!part.isEmpty() && part != QLatin1String("."))
            parts.append(part);
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

const QString kProgram = QStringLiteral("clipwend");

// A value quoted for a message; control characters are escaped so the message stays one line.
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

// Only plain digits count: a sign, blanks or a fraction in a count are a slip, not a request.
std::optional<int> wholeNumber(const QString& text, int minimum, int maximum)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

Parsed usageError(const QString& error)
{
    Parsed parsed;
    parsed.mode = Mode::UsageError;
    parsed.error = error;
    return parsed;
}

// What the command line says, before the stored choices fill the gaps.
struct Given {
    bool convert = false;
    std::optional<int> quality;
    std::optional<QString> outputFolder;
    bool besideSource = false;
    std::optional<int> jobs;
    bool quiet = false;
    QString firstConvertOption; // named in the error when --convert is missing
};

// The window's save choice from its stored texts, read as the window reads them at start-up:
// "Option2" chosen wins, else "Option1"; the window may also end up with neither.
std::optional<QString> resolveStoredSave(const Defaults& defaults, ConvertOptions& options)
{
    const QString hint = QStringLiteral("; give --output-folder DIR or --beside-source");
    bool option1 = false;
    bool option2 = false;
    try {
        option1 = StoredChoices::SaveToFolder.read(defaults.saveToFolder);
        option2 = StoredChoices::SaveBesideSource.read(defaults.saveBesideSource);
    } catch (const Failure& failure) {
        return QStringLiteral("the stored save choice cannot be read (") + failure.description() + QLatin1Char(')') + hint;
    }
    if (option2) {
        options.save = SaveChoice::BesideSource;
    } else if (option1) {
        options.save = SaveChoice::OutputFolder;
        options.outputFolder = defaults.outputFolder;
    } else {
        return QStringLiteral("no save choice is stored") + hint;
    }
    return std::nullopt;
}

std::optional<QString> resolveStoredQuality(const Defaults& defaults, ConvertOptions& options)
{
    const QString problem = QStringLiteral("the stored quality ") + quoted(defaults.quality)
        + QStringLiteral(" is not a whole number from 1 to 100; give --quality PERCENT");
    try {
        const qint32 quality = StoredChoices::Quality.read(defaults.quality);
        if (quality < 1 || quality > 100)
            return problem;
        options.quality = quality;
    } catch (const Failure&) {
        return problem;
    }
    return std::nullopt;
}

Parsed resolve(const Given& given, Parsed parsed, const Defaults& defaults)
{
    if (!given.convert) {
        if (!given.firstConvertOption.isEmpty())
            return usageError(given.firstConvertOption + QStringLiteral(" works only with --convert"));
        parsed.mode = parsed.paths.isEmpty() ? Mode::Window : Mode::WindowWithPaths;
        return parsed;
    }
    if (given.outputFolder && given.besideSource)
        return usageError(QStringLiteral("--output-folder and --beside-source cannot be given together"));
    if (parsed.paths.isEmpty())
        return usageError(QStringLiteral("--convert needs at least one file or folder"));

    ConvertOptions& options = parsed.convert;
    if (given.quality)
        options.quality = *given.quality;
    else if (const auto problem = resolveStoredQuality(defaults, options))
        return usageError(*problem);
    if (given.outputFolder) {
        options.save = SaveChoice::OutputFolder;
        options.outputFolder = *given.outputFolder;
        options.outputFolderGiven = true;
    } else if (given.besideSource) {
        options.save = SaveChoice::BesideSource;
    } else if (const auto problem = resolveStoredSave(defaults, options)) {
        return usageError(*problem);
    }
    options.jobs = given.jobs.value_or(qMax(1, defaults.processorCores));
    options.quiet = given.quiet;
    parsed.mode = Mode::Convert;
    return parsed;
}

} // namespace

QList<QByteArray> ArgumentsOf(int argc, const char* const argv[])
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

Parsed Parse(const QList<QByteArray>& arguments, const Defaults& defaults)
{
    Parsed parsed;
    Given given;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        // A lone "-" is no option: by convention it names something, here a file.
        if (optionsEnded || !argument.startsWith('-') || argument == "-") {
            parsed.paths.append(NativeNames::Decode(argument));
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const QString text = QString::fromLocal8Bit(argument);
        const qsizetype equals = text.startsWith(QLatin1String("--")) ? text.indexOf(QLatin1Char('=')) : -1;
        const QString name = equals < 0 ? text : text.left(equals);
        std::optional<QString> attached;
        if (equals >= 0)
            attached = text.mid(equals + 1);

        // The option's value: the text after "=", else the next argument, whatever it looks like.
        auto value = [&](const QString& what) -> std::optional<QString> {
            if (attached)
                return attached;
            if (i + 1 < arguments.size())
                return NativeNames::Decode(arguments[++i]);
            parsed.error = name + QStringLiteral(" needs ") + what;
            return std::nullopt;
        };
        auto noValue = [&]() {
            if (attached)
                parsed.error = name + QStringLiteral(" takes no value");
            return !attached;
        };
        auto convertOption = [&] {
            if (given.firstConvertOption.isEmpty())
                given.firstConvertOption = name;
        };

        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            if (!noValue())
                return usageError(parsed.error);
            parsed.mode = Mode::Help;
            return parsed;
        }
        if (name == QLatin1String("--version")) {
            if (!noValue())
                return usageError(parsed.error);
            parsed.mode = Mode::Version;
            return parsed;
        }
        if (name == QLatin1String("--convert")) {
            if (!noValue())
                return usageError(parsed.error);
            given.convert = true;
        } else if (name == QLatin1String("--quality")) {
            convertOption();
            const auto percent = value(QStringLiteral("a percentage"));
            if (!percent)
                return usageError(parsed.error);
            given.quality = wholeNumber(*percent, 1, 100);
            if (!given.quality)
                return usageError(QStringLiteral("--quality must be a whole number from 1 to 100, not ") + quoted(*percent));
        } else if (name == QLatin1String("--output-folder")) {
            convertOption();
            const auto folder = value(QStringLiteral("a folder"));
            if (!folder)
                return usageError(parsed.error);
            if (folder->isEmpty())
                return usageError(QStringLiteral("--output-folder needs a folder, not an empty name"));
            given.outputFolder = folder;
        } else if (name == QLatin1String("--beside-source")) {
            convertOption();
            if (!noValue())
                return usageError(parsed.error);
            given.besideSource = true;
        } else if (name == QLatin1String("--jobs")) {
            convertOption();
            const auto count = value(QStringLiteral("a number"));
            if (!count)
                return usageError(parsed.error);
            given.jobs = wholeNumber(*count, 1, std::numeric_limits<int>::max());
            if (!given.jobs)
                return usageError(QStringLiteral("--jobs must be a whole number of at least 1, not ") + quoted(*count));
        } else if (name == QLatin1String("--quiet")) {
            convertOption();
            if (!noValue())
                return usageError(parsed.error);
            given.quiet = true;
        } else {
            return usageError(QStringLiteral("unknown option ") + quoted(name));
        }
    }
    return resolve(given, parsed, defaults);
}

Defaults ReadDefaults()
{
    Defaults defaults;
    defaults.quality = StoredChoices::Quality.storedText();
    defaults.saveToFolder = StoredChoices::SaveToFolder.storedText();
    defaults.saveBesideSource = StoredChoices::SaveBesideSource.storedText();
    try {
        defaults.outputFolder = StoredChoices::OutputFolder.storedText();
    } catch (const Failure&) {
        // Without a Desktop folder the stored choice is empty, and a conversion into it is refused.
    }
    defaults.processorCores = QThread::idealThreadCount();
    return defaults;
}

void CheckOutputFolder(Parsed& parsed)
{
    if (parsed.mode != Mode::Convert || parsed.convert.save != SaveChoice::OutputFolder)
        return;
    const QString& folder = parsed.convert.outputFolder;
    if (Main::FolderExists(folder))
        return;
    QString error;
    if (parsed.convert.outputFolderGiven)
        error = QStringLiteral("the output folder ") + quoted(folder) + QStringLiteral(" does not exist");
    else if (folder.isEmpty())
        error = QStringLiteral("no output folder is stored; give --output-folder DIR or --beside-source");
    else
        error = QStringLiteral("the stored output folder ") + quoted(folder)
            + QStringLiteral(" does not exist; give --output-folder DIR or --beside-source");
    parsed = usageError(error);
}

Parsed FromProcess(int argc, const char* const argv[])
{
    Parsed parsed = Parse(ArgumentsOf(argc, argv), ReadDefaults());
    CheckOutputFolder(parsed);
    return parsed;
}

// The lines GNU tools print; the holder and year are those of packaging/copyright.
QString VersionText()
{
    return kProgram + QLatin1Char(' ') + QStringLiteral(CLIPWEND_VERSION) + QLatin1Char('\n')
        + QStringLiteral("Copyright (C) 2026 Veltrane\n"
                         "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                         "This is free software: you are free to change and redistribute it.\n"
                         "There is NO WARRANTY, to the extent permitted by law.");
}

QString UsageErrorLine(const QString& error)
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

int AnswerWithoutWindow(const Parsed& parsed)
{
    switch (parsed.mode) {
    case Mode::Help: return print(stdout, HelpText()) ? ExitAllConverted : ExitSomeNotConverted;
    case Mode::Version: return print(stdout, VersionText() + QLatin1Char('\n')) ? ExitAllConverted : ExitSomeNotConverted;
    case Mode::UsageError: print(stderr, UsageErrorLine(parsed.error) + QLatin1Char('\n')); return ExitUsageError;
    // Converting and the window are main()'s to start, never answered here.
    case Mode::Convert:
    case Mode::Window:
    case Mode::WindowWithPaths: break;
    }
    return ExitUsageError;
}

// The paths as a drop carries them: absolute, a relative one taken against the current folder,
// names with their exact bytes. An empty argument names nothing and is left out.
QStringList AbsolutePaths(const QStringList& paths)
{
    QStringList absolute;
    QString current;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        if (!path.startsWith(QLatin1Char('/'))) {
            if (current.isEmpty())
                current = currentFolder();
            // Without a current folder a relative path leads nowhere, and a drop skips such a path.
            if (current.isEmpty())
                continue;
        }
        absolute.append(absoluteFrom(path, current));
    }
    return absolute;
}

} // namespace CommandLine
