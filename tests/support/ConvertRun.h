#pragma once

#include "VideoFixtures.h"

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
// folder; variables are set on top of the test's own environment.
inline Result Run(const QStringList& arguments, const QString& workBase, const QString& configFolder,
                  const QString& converter = QStringLiteral("/usr/bin/ffmpeg"), const QByteArray& input = {},
                  const QString& folder = {}, const QMap<QString, QString>& variables = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("TEMP"), workBase);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    environment.insert(QStringLiteral("CLIPWEND_FFMPEG"), converter);
    for (auto variable = variables.begin(); variable != variables.end(); ++variable)
        environment.insert(variable.key(), variable.value());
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

// The folders a test's runs share: the base of the work folder (TEMP), which also holds the
// test's own files, and the settings folder.
class Session {
public:
    QString path(const QString& name) const { return m_work.filePath(name); }
    // A one-second clip the tests copy as their sources, made by the real converter.
    bool makeClip()
    {
        m_clip = path(QStringLiteral("clip.avi"));
        return VideoFixtures::makeAvi(m_clip);
    }
    const QString& clip() const { return m_clip; }
    Result run(const QStringList& arguments, const QString& converter = QStringLiteral("/usr/bin/ffmpeg"),
               const QByteArray& input = {}, const QString& folder = {}, const QMap<QString, QString>& variables = {}) const
    {
        return Run(arguments, m_work.path(), m_config.path(), converter, input, folder, variables);
    }

private:
    QTemporaryDir m_work;
    QTemporaryDir m_config;
    QString m_clip;
};

} // namespace ConvertRun
