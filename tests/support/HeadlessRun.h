#pragma once

#include "CommandLineRun.h"
#include "VideoFixtures.h"
#include "convert/Mp4Check.h"

#include <QDir>
#include <QMap>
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

    // The one recipe (CommandLineRun) with this test's work folder base and settings.
    CommandLineRun commandLine(const QString& converter = CommandLineRun::realConverter()) const
    {
        return CommandLineRun(m_temp.path(), m_config.path(), converter);
    }

    // variables are set on top of the run's environment.
    Result convert(const QStringList& arguments, const QString& converter = CommandLineRun::realConverter(),
                   const QMap<QString, QString>& variables = {})
    {
        const CommandLineRun::Result run = commandLine(converter).set(variables).convert(arguments);
        Result result{run.status, run.lines, run.errors};
        result.lines.sort();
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
