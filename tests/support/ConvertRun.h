#pragma once

#include "CommandLineRun.h"
#include "VideoFixtures.h"

#include <QMap>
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
    QString trash; // the fifth field, with --trash-source
};

struct Result {
    int status = -1;           // -1 when the program did not end by itself
    QMap<QString, Line> lines; // by source, as the report escapes it
    QString errors;
};

// The settings go to configFolder and the work folder below workBase (as TEMP); converter is the
// program CLIPWEND_FFMPEG names. input goes to standard input; folder, when given, is the current
// folder; variables are set on top of the one recipe (CommandLineRun).
inline Result Run(const QStringList& arguments, const QString& workBase, const QString& configFolder,
                  const QString& converter = CommandLineRun::realConverter(), const QByteArray& input = {},
                  const QString& folder = {}, const QMap<QString, QString>& variables = {})
{
    const CommandLineRun::Result run =
        CommandLineRun(workBase, configFolder, converter).set(variables).withInput(input).inFolder(folder).convert(arguments);
    Result result;
    result.status = run.status;
    result.errors = run.errors;
    for (const QString& line : run.lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        result.lines.insert(fields.value(1), {fields.value(0), fields.value(2), fields.value(3), fields.value(4)});
    }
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
    Result run(const QStringList& arguments, const QString& converter = CommandLineRun::realConverter(),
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
