#pragma once

#include "CommandLineRun.h"
#include "VideoFixtures.h"
#include "XServer.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <sys/stat.h>

// One run of the built program in folders of its own (sources, output, work folders, settings),
// and what it may have left behind there: files, and converters that still run.
class StopScene {
public:
    StopScene()
    {
        for (const char* folder : {"sources", "out", "temp", "runtime", "config/Veltrane", "home"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
        // The per-user runtime folder is private by definition.
        ::chmod(QFile::encodeName(path(QStringLiteral("runtime"))).constData(), 0700);
    }

    static QString binary() { return CommandLineRun::binary(); }
    static bool canRunWindows(QString* why)
    {
#ifdef CLIPWEND_WITHOUT_WINDOW
        *why = QStringLiteral("this build has no window");
        return false;
#else
        *why = QStringLiteral("Xvfb and xdotool are needed for the window's cases (scripts/setup.sh installs them)");
        return XServer::installed();
#endif
    }

    QString path(const QString& relative) const { return m_root.filePath(relative); }
    QString source(const QString& name) const { return path(QStringLiteral("sources/") + name); }
    QString outputFolder() const { return path(QStringLiteral("out")); }

    // The fake converter's sources: one that converts at once, one whose encode writes the start
    // of its output and then waits for ever (until stopped, when it takes stopDelayMs, if given,
    // to finish its file).
    static void makeQuick(const QString& source)
    {
        VideoFixtures::writeInstructions(source, {report(), QStringLiteral("encode-write=1")});
    }
    void makeEndless(const QString& source, int stopDelayMs = 0) const
    {
        QStringList instructions{report(), QStringLiteral("encode-write=partial"),
                                 QStringLiteral("encode-wait-for=") + path(QStringLiteral("never"))};
        if (stopDelayMs > 0)
            instructions << QStringLiteral("stop-delay-ms=%1").arg(stopDelayMs);
        VideoFixtures::writeInstructions(source, instructions);
    }

    // The window's choices: results into the output folder, full quality, and when given, how
    // many files at once.
    void writeWindowSettings(int filesAtOnce = 0) const
    {
        QFile settings(path(QStringLiteral("config/Veltrane/Clipwend.conf")));
        settings.open(QIODevice::WriteOnly);
        settings.write(
            QStringLiteral("[General]\nOption1=True\nOption2=False\nSlider1=100\nText1=%1/\n").arg(outputFolder()).toUtf8());
        if (filesAtOnce > 0)
            settings.write(QStringLiteral("FilesAtOnce=%1\n").arg(filesAtOnce).toUtf8());
    }
    // A source whose encode takes a moment, then converts.
    static void makeShort(const QString& source)
    {
        VideoFixtures::writeInstructions(source,
                                         {report(), QStringLiteral("encode-write=1"), QStringLiteral("encode-sleep-ms=150")});
    }

    // The one recipe (CommandLineRun) in this scene's folders: its own runtime folder and home, and
    // the fake converters recording their process ids.
    CommandLineRun commandLine(const QString& converter = VideoFixtures::fakeConverter()) const
    {
        CommandLineRun run(path(QStringLiteral("temp")), path(QStringLiteral("config")), converter);
        run.set(QStringLiteral("TMPDIR"), path(QStringLiteral("temp")))
            .set(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")))
            .set(QStringLiteral("HOME"), path(QStringLiteral("home")))
            .set(QStringLiteral("FAKE_FFMPEG_PIDS"), path(QStringLiteral("pids")));
        return run;
    }
    QProcessEnvironment environment(const QString& converter = VideoFixtures::fakeConverter()) const
    {
        return commandLine(converter).environment();
    }

    // An older MP4 in the output folder under name, which a stop must leave byte for byte.
    QByteArray placeOlderMp4(const QString& name) const
    {
        const QByteArray bytes = QByteArrayLiteral("an older MP4 the stop must leave as it is\n").repeated(64);
        QFile older(outputFolder() + QLatin1Char('/') + name);
        if (!older.open(QIODevice::WriteOnly) || older.write(bytes) != bytes.size())
            return {};
        return bytes;
    }
    QByteArray outputBytes(const QString& name) const
    {
        QFile file(outputFolder() + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The MP4s of makeShort's sources in the output folder.
    QStringList convertedShortFiles() const
    {
        return QDir(outputFolder()).entryList({QStringLiteral("clip*.mp4")}, QDir::Files, QDir::Name);
    }
    // What the fake converter writes as a complete MP4.
    static QByteArray completeFakeMp4()
    {
        return QByteArray("\0\0\0\x10"
                          "ftypisom\0\0\x02\0"
                          "\0\0\0\x08"
                          "moov"
                          "\0\0\0\x0c"
                          "mdat"
                          "data",
                          36);
    }

    // An encode's hidden temporary output is there; it is made just before its converter starts.
    bool encodeIsWriting() const
    {
        return !QDir(outputFolder()).entryList({QStringLiteral("*.clipwend-part")}, QDir::Files | QDir::Hidden).isEmpty();
    }

    // The fake converters started in this scene that still run (a zombie has ended).
    QList<qint64> runningConverters() const
    {
        QList<qint64> running;
        QFile pids(path(QStringLiteral("pids")));
        if (!pids.open(QIODevice::ReadOnly))
            return running;
        const QString fake = QFileInfo(VideoFixtures::fakeConverter()).canonicalFilePath();
        for (const QByteArray& line : pids.readAll().split('\n')) {
            const QString proc = QStringLiteral("/proc/") + QString::fromLatin1(line.trimmed());
            if (line.trimmed().isEmpty() || QFileInfo(proc + QStringLiteral("/exe")).canonicalFilePath() != fake)
                continue;
            QFile stat(proc + QStringLiteral("/stat"));
            if (stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z "))
                running << line.trimmed().toLongLong();
        }
        return running;
    }

    // Every file in the output folder and the work folders, by its path below them.
    QStringList leftovers() const
    {
        QStringList found;
        for (const char* folder : {"out", "temp", "runtime"}) {
            const QDir base(path(QString::fromLatin1(folder)));
            QDirIterator files(base.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (files.hasNext())
                found << base.relativeFilePath(files.next());
        }
        found.sort();
        return found;
    }

    using Run = CommandLineRun::Result; // its lines sorted
    // `clipwend --convert ARGUMENTS` under the limits a shell sets first (`ulimit ...`).
    Run convertLimited(const QString& limits, const QStringList& arguments, const QString& converter) const
    {
        Run run = commandLine(converter).run(
            QStringLiteral("bash"),
            QStringList{QStringLiteral("-c"), limits + QStringLiteral(" && exec \"$0\" --convert \"$@\""), binary()} + arguments,
            240000);
        run.lines.sort();
        return run;
    }

private:
    static QString report() { return QStringLiteral("report=  Duration: 00:00:02.00, start: 0.000000, bitrate: 600 kb/s"); }

    QTemporaryDir m_root;
};
