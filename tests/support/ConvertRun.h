#pragma once

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// `clipwend --convert` started as a script starts it, without a display, with its report read back
// line by line.
namespace ConvertRun {

struct Line {
    QString status;
    QString output;
    QString detail;
};

struct Result {
    int status = -1;           // -1 when the program did not end by itself
    QMap<QString, Line> lines; // by source, as the report escapes it
    QString errors;
};

// The settings go to configFolder and the work folder below workBase (as TEMP); converter is the
// program CLIPWEND_FFMPEG names. input goes to standard input; folder, when given, is the current
// folder.
inline Result Run(const QStringList& arguments, const QString& workBase, const QString& configFolder,
                  const QString& converter = QStringLiteral("/usr/bin/ffmpeg"), const QByteArray& input = {},
                  const QString& folder = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("TEMP"), workBase);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    environment.insert(QStringLiteral("CLIPWEND_FFMPEG"), converter);
    QProcess program;
    program.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        program.setWorkingDirectory(folder);
    program.start(QStringLiteral(CLIPWEND_BINARY), QStringList{QStringLiteral("--convert")} + arguments);
    program.write(input);
    program.closeWriteChannel();
    Result result;
    if (!program.waitForFinished(120000) || program.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = program.exitCode();
    for (const QString& line : QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        result.lines.insert(fields.value(1), {fields.value(0), fields.value(2), fields.value(3)});
    }
    result.errors = QString::fromUtf8(program.readAllStandardError());
    return result;
}

} // namespace ConvertRun
