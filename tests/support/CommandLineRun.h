#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The built program started as a script or a user at a terminal starts it, in the one environment
// every such test gives it: no display, so it can open no window; English, whatever the session's
// locale, so system messages read as the tests expect; the settings folder, the work folder's base
// and the converter the test names, and nothing of the session's own (its runtime folder or TMPDIR
// would take the work folder elsewhere), nor its data folder: a source sent to the trash goes to
// the trash below the work folder's base, never the user's. A test sets what it means to vary on
// top.
class CommandLineRun {
public:
    struct Result {
        int status = -1;   // -1: it did not end by itself in time, or crashed
        QString output;    // standard output
        QStringList lines; // standard output, one entry a line (empty ones left out), in the order written
        QString errors;    // standard error
    };

    static QString binary() { return QStringLiteral(CLIPWEND_BINARY); }
    static QString realConverter() { return QStringLiteral("/usr/bin/ffmpeg"); }
    // The data folder (XDG_DATA_HOME) of a run whose work folder's base is workBase: its trash is
    // dataHome/Trash.
    static QString dataHome(const QString& workBase) { return workBase + QStringLiteral("/data-home"); }

    // workBase: where the program makes its work folder (TEMP); configFolder: XDG_CONFIG_HOME;
    // converter: the program CLIPWEND_FFMPEG names.
    CommandLineRun(const QString& workBase, const QString& configFolder, const QString& converter = realConverter())
    {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "TMPDIR", "LANGUAGE",
                                 "LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LC_CTYPE"})
            m_environment.remove(QString::fromLatin1(name));
        m_environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        m_environment.insert(QStringLiteral("TEMP"), workBase);
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome(workBase));
        m_environment.insert(QStringLiteral("CLIPWEND_FFMPEG"), converter);
    }

    // A variable on top of the recipe; an empty value is set as empty, as a shell's `NAME=` does.
    CommandLineRun& set(const QString& name, const QString& value)
    {
        m_environment.insert(name, value);
        return *this;
    }
    CommandLineRun& set(const QMap<QString, QString>& variables)
    {
        for (auto variable = variables.begin(); variable != variables.end(); ++variable)
            m_environment.insert(variable.key(), variable.value());
        return *this;
    }
    CommandLineRun& inFolder(const QString& folder)
    {
        m_folder = folder;
        return *this;
    }
    CommandLineRun& withInput(const QByteArray& input)
    {
        m_input = input;
        return *this;
    }

    const QProcessEnvironment& environment() const { return m_environment; }

    // Gives process the environment and the current folder, for a test that drives it itself.
    void prepare(QProcess& process) const
    {
        process.setProcessEnvironment(m_environment);
        if (!m_folder.isEmpty())
            process.setWorkingDirectory(m_folder);
    }

    // `clipwend --convert ARGUMENTS`, to its end.
    Result convert(const QStringList& arguments, int timeoutMs = 120000) const
    {
        return run(binary(), QStringList{QStringLiteral("--convert")} + arguments, timeoutMs);
    }

    // Any program in this environment, to its end: the built program with other arguments, or a
    // shell that sets limits or pipes first and then starts it. A program still running at the
    // timeout is killed, so a test leaves no process behind.
    Result run(const QString& program, const QStringList& arguments, int timeoutMs = 120000) const
    {
        QProcess process;
        prepare(process);
        process.start(program, arguments);
        process.write(m_input);
        process.closeWriteChannel();
        Result result;
        if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.status = process.exitCode();
        result.output = QString::fromUtf8(process.readAllStandardOutput());
        result.lines = result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        result.errors = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

private:
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QString m_folder;
    QByteArray m_input;
};
