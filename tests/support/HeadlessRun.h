#pragma once

#include "VideoFixtures.h"
#include "convert/Mp4Check.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

// `clipwend --convert` as a script runs it: the built program without a display, with a work
// folder and settings of its own, on a small AVI the real converter made. A test class derives
// from it and calls prepare() from initTestCase().
class HeadlessRun {
protected:
    struct Result {
        int status = -1;
        QStringList lines; // standard output, one per source, sorted
        QString errors;
    };

    void prepare()
    {
        m_clip = m_temp.filePath(QStringLiteral("clip.avi"));
        QVERIFY(VideoFixtures::makeAvi(m_clip, QStringLiteral("mpeg4"), true));
    }

    // Sources of their own that hold the clip: a run converts each source once, however often it
    // is named.
    QStringList copiesOfClip(int count) const
    {
        QStringList copies;
        for (int i = 1; i <= count; ++i) {
            copies << m_temp.filePath(QStringLiteral("copy-%1.avi").arg(i));
            if (!QFileInfo::exists(copies.last()))
                QFile::copy(m_clip, copies.last());
        }
        return copies;
    }

    // The lines a run gives its sources when each fails for the same reason, sorted as Result's are.
    static QStringList failedLines(const QStringList& sources, const QString& reason)
    {
        QStringList lines;
        for (const QString& source : sources)
            lines << QStringLiteral("failed\t") + source + QStringLiteral("\t-\t") + reason;
        lines.sort();
        return lines;
    }

    QProcessEnvironment environment(const QString& converter) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("TEMP"), m_temp.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        environment.insert(QStringLiteral("CLIPWEND_FFMPEG"), converter);
        return environment;
    }

    // variables are set on top of the run's environment.
    Result convert(const QStringList& arguments, const QString& converter = QStringLiteral("/usr/bin/ffmpeg"),
                   const QMap<QString, QString>& variables = {})
    {
        QProcess program;
        QProcessEnvironment environment = this->environment(converter);
        for (auto variable = variables.begin(); variable != variables.end(); ++variable)
            environment.insert(variable.key(), variable.value());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CLIPWEND_BINARY), QStringList{QStringLiteral("--convert")} + arguments);
        Result result;
        if (!program.waitForFinished(120000) || program.exitStatus() != QProcess::NormalExit)
            return result;
        result.status = program.exitCode();
        result.lines = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        result.lines.sort();
        result.errors = QString::fromUtf8(program.readAllStandardError());
        return result;
    }

    // Anything but finished MP4s: temporary outputs, reports left in the work folder.
    QStringList strayFiles(const QString& folder) const
    {
        QStringList stray;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (!name.endsWith(QLatin1String(".mp4")) || !Mp4Check::isCompleteMp4(QDir(folder).filePath(name)))
                stray << name;
        stray += QDir(m_temp.filePath(QStringLiteral("clipwend-")) + QString::number(::getuid()))
                     .entryList(QDir::Files | QDir::Hidden);
        return stray;
    }

    QTemporaryDir m_temp;
    QTemporaryDir m_config;
    QString m_clip;
};
