// Reading the arguments: what the options say, then the stored choices where they say nothing.
#include "cli/CommandLine.h"
#include "cli/CommandLineOptions.h"

#include "common/Expected.h"
#include "common/NativeNames.h"

#include <optional>

namespace CommandLine {

namespace {

// One option as written: "--jobs=4", "-j4" and "-j" (its value in the next argument) alike.
struct OptionUse {
    const Option* option = nullptr;
    QString spelled;                 // as the user wrote it, for messages: "-j" or "--jobs"
    std::optional<QString> attached; // a value in the same argument, with its exact bytes
};

// "--name" or "--name=value"; nothing when the name is unknown.
std::optional<OptionUse> longOption(const QByteArray& argument, QString& error)
{
    const qsizetype equals = argument.indexOf('=');
    OptionUse use;
    use.spelled = QString::fromLocal8Bit(equals < 0 ? argument : argument.left(equals));
    // The value keeps its exact bytes, as it does in the next argument.
    if (equals >= 0)
        use.attached = NativeNames::decode(argument.mid(equals + 1));
    for (const Option& option : options())
        if (use.spelled == QLatin1String(option.name))
            use.option = &option;
    if (!use.option) {
        error = QStringLiteral("unknown option ") + quoted(use.spelled);
        return std::nullopt;
    }
    return use;
}

// "-q", "-qn", "-j4", "-qo DIR": flags may be bundled, and the first letter that takes a value
// takes the rest of the argument, or the next argument when nothing is left.
QList<OptionUse> shortOptions(const QByteArray& argument, QString& error)
{
    QList<OptionUse> uses;
    for (qsizetype at = 1; at < argument.size(); ++at) {
        OptionUse use;
        use.spelled = QLatin1Char('-') + QString::fromLocal8Bit(argument.mid(at, 1));
        for (const Option& option : options())
            if (option.letter != 0 && option.letter == argument.at(at))
                use.option = &option;
        if (!use.option) {
            error = QStringLiteral("unknown option ") + quoted(use.spelled);
            return {};
        }
        const bool takesRest = use.option->takesValue() && at + 1 < argument.size();
        if (takesRest)
            use.attached = NativeNames::decode(argument.mid(at + 1));
        uses.append(use);
        if (use.option->takesValue())
            break;
    }
    return uses;
}

// The window's save choice from its stored texts, read as the window reads them at start-up:
// "Option2" chosen wins, else "Option1"; the window may also end up with neither.
std::optional<QString> resolveStoredSave(const Defaults& defaults, ConvertOptions& options)
{
    const QString hint = QStringLiteral("; give --output-folder DIR or --beside-source");
    const Expected<bool> option1 = StoredChoices::SaveToFolder.read(defaults.saveToFolder);
    const Expected<bool> option2 = StoredChoices::SaveBesideSource.read(defaults.saveBesideSource);
    for (const Expected<bool>& stored : {option1, option2}) {
        if (!stored)
            return QStringLiteral("the stored save choice cannot be read (") + stored.failure().description() + QLatin1Char(')')
                + hint;
    }
    if (*option2) {
        options.save = SaveChoice::BesideSource;
    } else if (*option1) {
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
    const Expected<qint32> quality = StoredChoices::Quality.read(defaults.quality);
    if (!quality || *quality < 1 || *quality > 100)
        return problem;
    options.quality = *quality;
    return std::nullopt;
}

// Options that only make sense together, or never do.
std::optional<QString> conflict(const Given& given, const Parsed& parsed)
{
    if (given.outputFolder && given.besideSource)
        return QStringLiteral("--output-folder and --beside-source cannot be given together");
    if (given.keepFolders && given.besideSource)
        return QStringLiteral("--keep-folders and --beside-source cannot be given together");
    if (!given.nullSpelled.isEmpty() && given.filesFrom.isEmpty())
        return given.nullSpelled + QStringLiteral(" works only with --files-from");
    // An empty list is no mistake: `find` may have found nothing.
    if (parsed.paths.isEmpty() && given.filesFrom.isEmpty())
        return QStringLiteral("--convert needs at least one file or folder");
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
    if (const auto problem = conflict(given, parsed))
        return usageError(*problem);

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
    if (given.keepFolders && options.save == SaveChoice::BesideSource)
        return usageError(QStringLiteral("--keep-folders needs an output folder; give --output-folder DIR"));
    options.jobs = given.jobs.value_or(qMax(1, defaults.processorCores));
    options.quiet = given.quiet;
    options.skipExisting = given.skipExisting;
    options.keepFolders = given.keepFolders;
    options.dryRun = given.dryRun;
    options.trashSource = given.trashSource;
    parsed.filesFrom = given.filesFrom;
    parsed.nullSeparated = !given.nullSpelled.isEmpty();
    parsed.mode = Mode::Convert;
    return parsed;
}

} // namespace

Parsed usageError(const QString& error)
{
    Parsed parsed;
    parsed.mode = Mode::usageError;
    parsed.error = error;
    return parsed;
}

Parsed parse(const QList<QByteArray>& arguments, const Defaults& defaults)
{
    Parsed parsed;
    Given given;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        // A lone "-" is no option: by convention it names something, here a file.
        if (optionsEnded || !argument.startsWith('-') || argument == "-") {
            parsed.paths.append(NativeNames::decode(argument));
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        QString error;
        QList<OptionUse> uses;
        if (argument.startsWith("--")) {
            if (const auto use = longOption(argument, error))
                uses.append(*use);
        } else {
            uses = shortOptions(argument, error);
        }
        if (!error.isEmpty())
            return usageError(error);

        for (const OptionUse& use : uses) {
            const Option& option = *use.option;
            QString value;
            if (!option.takesValue() && use.attached)
                return usageError(use.spelled + QStringLiteral(" takes no value"));
            // The option's value: the text after "=" or the letter, else the next argument,
            // whatever it looks like.
            if (option.takesValue()) {
                if (!use.attached && i + 1 >= arguments.size())
                    return usageError(use.spelled + QStringLiteral(" needs ") + QLatin1String(option.wanted));
                value = use.attached ? *use.attached : NativeNames::decode(arguments[++i]);
            }
            if (option.group == OptionGroup::Convert && given.firstConvertOption.isEmpty())
                given.firstConvertOption = use.spelled;
            if (const auto problem = option.take(given, value, use.spelled))
                return usageError(*problem);
            if (given.answer) {
                parsed.mode = *given.answer;
                return parsed;
            }
        }
    }
    return resolve(given, parsed, defaults);
}

} // namespace CommandLine
