#include "SmallTmpfs.h"
#include "VideoFixtures.h"
#include "convert/Mp4Check.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// `clipwend --convert` as a script or a user at a terminal runs it: the built program, the real
// converter on small files the test makes (the fake one only to hold an encode open).
class TestHeadless : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void convertsOnSeveralJobs();
    void badInput_data();
    void badInput();
    void fullOutputFolder();
    void missingConverterIsSaidOnce();
    void brokenConverterBlamesNoVideo_data();
    void brokenConverterBlamesNoVideo();
    void interruptKeepsFinishedAndRemovesUnfinished();
    void statusLineOnATerminalOnly();
    void readerThatGoesAwayStopsTheRun();
    void statusLineWithSeveralJobs();
    void closedFolderIsNamed();
    void sameNamesGetTheirOwnMp4s();

private:
    struct Result {
        int status = -1;
        QStringList lines; // standard output, one per source, sorted
        QString errors;
    };
    Result convert(const QStringList& arguments, const QString& converter = QStringLiteral("/usr/bin/ffmpeg"));
    QProcessEnvironment environment(const QString& converter) const;
    QStringList strayFiles(const QString& folder) const;
    // Sources for the fake converter: one that converts at once, one whose encode never ends by
    // itself (it has begun to write its output).
    static void makeQuickAndSlow(const QString& quick, const QString& slow);

    QTemporaryDir m_temp;
    QTemporaryDir m_config;
    QString m_clip;
};

void TestHeadless::initTestCase()
{
    m_clip = m_temp.filePath(QStringLiteral("clip.avi"));
    QVERIFY(VideoFixtures::MakeAvi(m_clip, QStringLiteral("mpeg4"), true));
}

QProcessEnvironment TestHeadless::environment(const QString& converter) const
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

TestHeadless::Result TestHeadless::convert(const QStringList& arguments, const QString& converter)
{
    QProcess program;
    program.setProcessEnvironment(environment(converter));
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
QStringList TestHeadless::strayFiles(const QString& folder) const
{
    QStringList stray;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!name.endsWith(QLatin1String(".mp4")) || !Mp4Check::IsCompleteMp4(QDir(folder).filePath(name)))
            stray << name;
    stray +=
        QDir(m_temp.filePath(QStringLiteral("clipwend-")) + QString::number(::getuid())).entryList(QDir::Files | QDir::Hidden);
    return stray;
}

void TestHeadless::makeQuickAndSlow(const QString& quick, const QString& slow)
{
    const QString report = QStringLiteral("report=  Duration: 00:00:02.00, start: 0.000000, bitrate: 600 kb/s");
    VideoFixtures::WriteInstructions(quick, {report, QStringLiteral("encode-write=1")});
    VideoFixtures::WriteInstructions(slow,
                                     {report, QStringLiteral("encode-write=partial"),
                                      QStringLiteral("encode-wait-for=") + QFileInfo(slow).path() + QStringLiteral("/never")});
}

void TestHeadless::convertsOnSeveralJobs()
{
    QTemporaryDir sources;
    QTemporaryDir out;
    const QString a = sources.filePath(QStringLiteral("a.avi"));
    const QString b = sources.filePath(QStringLiteral("sub/b.avi"));
    const QString notes = sources.filePath(QStringLiteral("notes.avi"));
    QVERIFY(QDir(sources.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::copy(m_clip, a));
    QVERIFY(QFile::copy(m_clip, b));
    QFile text(notes);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a video\n");
    text.close();

    // A folder is walked for its AVI files as "Add All AVI File(s) In Folder" walks it.
    const Result result = convert({QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--quality"),
                                   QStringLiteral("50"), QStringLiteral("--output-folder"), out.path(), sources.path()});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.lines.size(), 3);
    QVERIFY(result.lines[0].startsWith(QStringLiteral("converted\t") + a + QLatin1Char('\t')
                                       + out.filePath(QStringLiteral("a.mp4")) + QLatin1Char('\t')));
    QVERIFY(result.lines[1].startsWith(QStringLiteral("converted\t") + b + QLatin1Char('\t')
                                       + out.filePath(QStringLiteral("b.mp4")) + QLatin1Char('\t')));
    QCOMPARE(result.lines[2],
             QStringLiteral("unreadable\t") + notes + QStringLiteral("\t-\tThe converter found no bitrate in it."));
    // The target is the probed bitrate at half quality, the same number the window would use.
    const int kbps = result.lines[0].section(QLatin1Char('\t'), 3).toInt();
    QVERIFY(kbps > 0);
    QCOMPARE(result.lines[1].section(QLatin1Char('\t'), 3).toInt(), kbps);
    for (const QString& name : {QStringLiteral("a.mp4"), QStringLiteral("b.mp4")})
        QCOMPARE(VideoFixtures::Describe(out.filePath(name)).value(QStringLiteral("codec_name")), QStringLiteral("h264"));
    QVERIFY2(result.errors.startsWith(QStringLiteral("clipwend: 2 converted, 1 unreadable, 0 failed in ")),
             qPrintable(result.errors));
    QCOMPARE(result.errors.count(QLatin1Char('\n')), 1); // no status line: standard error is no terminal
    QCOMPARE(strayFiles(out.path()), QStringList());
    QVERIFY2(QDir(m_config.path()).isEmpty(), "the command line wrote a setting");
}

void TestHeadless::badInput_data()
{
    QTest::addColumn<QString>("name"); // made in the source folder from the clip, unless a kind says otherwise
    QTest::addColumn<QString>("kind"); // "copy", "missing", "fifo", "text", "raw"
    QTest::addColumn<QString>("line"); // the expected line after the source; OUT stands for the output folder

    QTest::newRow("missing") << "gone.avi"
                             << "missing"
                             << "unreadable\t-\tNo such file or directory";
    QTest::newRow("FIFO") << "stream.avi"
                          << "fifo"
                          << "unreadable\t-\tNot a regular file";
    QTest::newRow("not a video") << "notes.avi"
                                 << "text"
                                 << "unreadable\t-\tThe converter found no bitrate in it.";
    QTest::newRow("quotes") << "say \"hi\" it's.avi"
                            << "copy"
                            << "converted\tOUT/say \"hi\" it's.mp4";
    QTest::newRow("command substitution") << "$(touch pwned).avi"
                                          << "copy"
                                          << "converted\tOUT/$(touch pwned).mp4";
    QTest::newRow("leading dash") << "-y.avi"
                                  << "copy"
                                  << "converted\tOUT/-y.mp4";
    QTest::newRow("line break") << "two\nlines.avi"
                                << "copy"
                                << "converted\tOUT/two\\nlines.mp4";
    // Uncompressed video far above 32,767 kb/s, as screen captures are.
    QTest::newRow("raw capture") << "raw.avi"
                                 << "raw"
                                 << "converted\tOUT/raw.mp4\t69";
}

void TestHeadless::badInput()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QTemporaryDir folder;
    QTemporaryDir out;
    const QString source = folder.filePath(name);
    if (kind == QLatin1String("copy"))
        QVERIFY(QFile::copy(m_clip, source));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    else if (kind == QLatin1String("text"))
        QVERIFY(QFile(source).open(QIODevice::WriteOnly));
    else if (kind == QLatin1String("raw"))
        QVERIFY(VideoFixtures::MakeAvi(source, QStringLiteral("rawvideo"), false, 1, QStringLiteral("640x360")));

    // "--" so a name that begins with "-" is a name.
    const Result result = convert({QStringLiteral("--output-folder"), out.path(), QStringLiteral("--"), source});
    QCOMPARE(result.lines.size(), 1);
    QString escaped = source;
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    const QString expected = line.replace(QStringLiteral("OUT"), out.path()).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    const QString outcome = expected.section(QLatin1Char('\t'), 0, 0);
    QCOMPARE(result.lines[0].section(QLatin1Char('\t'), 0, 0), outcome);
    QCOMPARE(result.lines[0].section(QLatin1Char('\t'), 1, 1), escaped);
    QVERIFY2(result.lines[0].startsWith(outcome + QLatin1Char('\t') + escaped + QLatin1Char('\t')
                                        + expected.section(QLatin1Char('\t'), 1)),
             qPrintable(result.lines[0]));
    QCOMPARE(result.status, outcome == QLatin1String("converted") ? 0 : 1);
    QCOMPARE(strayFiles(out.path()), QStringList());
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("pwned"))));
}

void TestHeadless::fullOutputFolder()
{
    QTemporaryDir out;
    const SmallTmpfs disk(out.path(), "size=48k"); // room for the older file, not for the new one
    if (!disk.error().isEmpty())
        QSKIP(qPrintable(QStringLiteral("Full output folder not tried: ") + disk.error()));
    // An older MP4 of the same name, which a failed encode must leave as it is.
    const QString older = out.filePath(QStringLiteral("clip.mp4"));
    QFile file(older);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("an older result");
    file.close();
    const Result result = convert({QStringLiteral("--output-folder"), out.path(), m_clip});
    const QByteArray kept = VideoFixtures::Checksum(older);
    const QStringList stray = strayFiles(out.path());

    QCOMPARE(result.status, 1);
    QCOMPARE(result.lines.size(), 1);
    QVERIFY2(result.lines[0].startsWith(QStringLiteral("failed\t") + m_clip + QStringLiteral("\t-\t")),
             qPrintable(result.lines[0]));
    QVERIFY2(result.lines[0].contains(QStringLiteral("No space left on device")), qPrintable(result.lines[0]));
    QCOMPARE(stray, QStringList{QStringLiteral("clip.mp4")}); // the older file, which is no MP4 of ours
    QCOMPARE(kept, QCryptographicHash::hash("an older result", QCryptographicHash::Sha256));
}

void TestHeadless::missingConverterIsSaidOnce()
{
    // What the window shows in its error dialog is one line on standard error, however many jobs
    // meet it.
    QTemporaryDir out;
    const QString missing = m_temp.filePath(QStringLiteral("no-such-ffmpeg"));
    const Result result = convert(
        {QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--output-folder"), out.path(), m_clip, m_clip, m_clip},
        missing);
    QCOMPARE(result.status, 1);
    QCOMPARE(result.lines, QStringList(3, QStringLiteral("failed\t") + m_clip + QStringLiteral("\t-\tNo converter was found.")));
    const QStringList errors = result.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors[0],
             QStringLiteral("clipwend: The converter program \"") + missing
                 + QStringLiteral("\" (named by CLIPWEND_FFMPEG) was not found. Please install the Debian package \"ffmpeg\" "
                                  "(sudo apt-get install ffmpeg)."));
    QVERIFY(errors[1].startsWith(QStringLiteral("clipwend: 0 converted, 0 unreadable, 3 failed in ")));
}

void TestHeadless::brokenConverterBlamesNoVideo_data()
{
    QTest::addColumn<QByteArray>("script"); // the converter's shell script; a first line "#!" replaces the shell
    QTest::addColumn<QString>("reason");
    QTest::newRow("cannot be started") << QByteArray("#!/no/such/shell")
                                       << "The converter could not be started: No such file or directory";
    QTest::newRow("missing library")
        << QByteArray("echo 'ffmpeg: error while loading shared libraries: libavdevice.so.59: cannot open shared object "
                      "file: No such file or directory' >&2; exit 127")
        << "ffmpeg: error while loading shared libraries: libavdevice.so.59: cannot open shared object file: No such file "
           "or directory";
    QTest::newRow("killed") << QByteArray("kill -9 $$") << "The converter was stopped by signal 9 (Killed).";
}

void TestHeadless::brokenConverterBlamesNoVideo()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    QTemporaryDir out;
    const QString converter = out.filePath(QStringLiteral("broken-ffmpeg"));
    QFile file(converter);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((script.startsWith("#!") ? QByteArray() : QByteArray("#!/bin/sh\n")) + script + '\n');
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
    const Result result =
        convert({QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--output-folder"), out.path(), m_clip, m_clip},
                converter);
    QCOMPARE(result.status, 1);
    QCOMPARE(result.lines, QStringList(2, QStringLiteral("failed\t") + m_clip + QStringLiteral("\t-\t") + reason));
    // Said once, with what the system said, however many sources meet it.
    QCOMPARE(result.errors.count(reason), 1);
}

void TestHeadless::interruptKeepsFinishedAndRemovesUnfinished()
{
    QTemporaryDir folder;
    QTemporaryDir out;
    const QString quick = folder.filePath(QStringLiteral("quick.avi"));
    const QString slow = folder.filePath(QStringLiteral("slow.avi"));
    makeQuickAndSlow(quick, slow);

    QProcess program;
    program.setProcessEnvironment(environment(VideoFixtures::FakeConverter()));
    program.start(QStringLiteral(CLIPWEND_BINARY),
                  {QStringLiteral("--convert"), QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--output-folder"),
                   out.path(), quick, slow});
    QVERIFY(program.waitForStarted());
    // Interrupted while the slow source's encode writes into its temporary file. Only the slow
    // one's name will do: the quick source's encode has a temporary file of its own for a moment,
    // and an interrupt then would catch the quick one unfinished.
    const QStringList slowPart{QStringLiteral(".slow.mp4.*.clipwend-part")};
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(out.path()).entryList(slowPart, QDir::Files | QDir::Hidden).isEmpty(), 60000);
    ::kill(pid_t(program.processId()), SIGINT);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 130);
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines,
             (QStringList{QStringLiteral("converted\t") + quick + QLatin1Char('\t') + out.filePath(QStringLiteral("quick.mp4"))
                              + QStringLiteral("\t600"),
                          QStringLiteral("failed\t") + slow + QStringLiteral("\t-\tInterrupted before it was converted.")}));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(errors.startsWith(QStringLiteral("clipwend: 1 converted, 0 unreadable, 1 failed")), qPrintable(errors));
    QVERIFY(errors.contains(QStringLiteral("(interrupted)")));
    QCOMPARE(strayFiles(out.path()), QStringList());
    QVERIFY(Mp4Check::IsCompleteMp4(out.filePath(QStringLiteral("quick.mp4"))));
}

void TestHeadless::statusLineOnATerminalOnly()
{
    // script(1) gives the program a terminal for its standard streams, as a user's shell would.
    QTemporaryDir out;
    QProcess terminal;
    terminal.setProcessEnvironment(environment(QStringLiteral("/usr/bin/ffmpeg")));
    const QString command =
        QStringLiteral("'%1' --convert --output-folder '%2' '%3'").arg(QStringLiteral(CLIPWEND_BINARY), out.path(), m_clip);
    terminal.start(QStringLiteral("script"), {QStringLiteral("-qefc"), command, QStringLiteral("/dev/null")});
    QVERIFY(terminal.waitForFinished(120000));
    QCOMPARE(terminal.exitCode(), 0);
    const QByteArray seen = terminal.readAllStandardOutput();
    QVERIFY2(seen.contains("\r\x1b[K0/1 done | "), seen.constData());
    QVERIFY(seen.contains("clipwend: 1 converted, 0 unreadable, 0 failed in "));

    // With --quiet, or when standard error is not a terminal, there is none.
    terminal.start(QStringLiteral("script"),
                   {QStringLiteral("-qefc"), command + QStringLiteral(" --quiet"), QStringLiteral("/dev/null")});
    QVERIFY(terminal.waitForFinished(120000));
    QVERIFY(!terminal.readAllStandardOutput().contains("done |"));
}

void TestHeadless::readerThatGoesAwayStopsTheRun()
{
    // `clipwend --convert ... | head -1`: once nobody reads the report, converting stops as after
    // Ctrl+C, and nothing unfinished is left. The reader is gone before the first line.
    QTemporaryDir folder;
    QTemporaryDir out;
    const QString quick = folder.filePath(QStringLiteral("quick.avi"));
    const QString slow = folder.filePath(QStringLiteral("slow.avi"));
    makeQuickAndSlow(quick, slow);
    QProcess shell;
    shell.setProcessEnvironment(environment(VideoFixtures::FakeConverter()));
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("{ sleep 0.5; exec \"$0\" --convert --jobs 2 --output-folder \"$1\" \"$2\" \"$3\"; } | true; "
                                "echo \"${PIPESTATUS[0]}\""),
                 QStringLiteral(CLIPWEND_BINARY), out.path(), slow, quick});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("141"));
    QCOMPARE(strayFiles(out.path()), QStringList());
}

void TestHeadless::statusLineWithSeveralJobs()
{
    // Three jobs draw the line while each of them starts, probes, encodes and finishes.
    QTemporaryDir sources;
    QTemporaryDir out;
    QStringList names;
    for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
        names << sources.filePath(QString::fromLatin1(name));
        QVERIFY(QFile::copy(m_clip, names.last()));
    }
    QProcess terminal;
    terminal.setProcessEnvironment(environment(QStringLiteral("/usr/bin/ffmpeg")));
    const QString command = QStringLiteral("'%1' --convert --jobs 3 --output-folder '%2' '%3' '%4' '%5'")
                                .arg(QStringLiteral(CLIPWEND_BINARY), out.path(), names[0], names[1], names[2]);
    terminal.start(QStringLiteral("script"), {QStringLiteral("-qefc"), command, QStringLiteral("/dev/null")});
    QVERIFY(terminal.waitForFinished(120000));
    QCOMPARE(terminal.exitCode(), 0);
    const QByteArray seen = terminal.readAllStandardOutput();
    QVERIFY2(seen.contains("\r\x1b[K0/3 done | "), seen.constData());
    QVERIFY(seen.contains("clipwend: 3 converted, 0 unreadable, 0 failed in "));
    QCOMPARE(strayFiles(out.path()), QStringList());
}

void TestHeadless::closedFolderIsNamed()
{
    if (::geteuid() == 0)
        QSKIP("root reads every folder; test_headless_unprivileged reruns this as nobody");
    QTemporaryDir tree;
    QTemporaryDir out;
    QVERIFY(QDir(tree.path()).mkpath(QStringLiteral("open")));
    QVERIFY(QDir(tree.path()).mkpath(QStringLiteral("closed")));
    QVERIFY(QFile::copy(m_clip, tree.filePath(QStringLiteral("open/clip.avi"))));
    QVERIFY(QFile::copy(m_clip, tree.filePath(QStringLiteral("closed/hidden.avi"))));
    const QString closed = tree.filePath(QStringLiteral("closed"));
    QCOMPARE(::chmod(QFile::encodeName(closed).constData(), 0), 0);
    const Result result = convert({QStringLiteral("--output-folder"), out.path(), tree.path()});
    ::chmod(QFile::encodeName(closed).constData(), 0700);
    QCOMPARE(result.status, 1);
    QCOMPARE(result.lines.size(), 1);
    QVERIFY(result.lines[0].startsWith(QStringLiteral("converted\t")));
    QVERIFY2(result.errors.contains(QStringLiteral("clipwend: ") + closed + QStringLiteral(": Permission denied\n")),
             qPrintable(result.errors));
}

void TestHeadless::sameNamesGetTheirOwnMp4s()
{
    // Two jobs at once, and still the names follow the list: the second card's clip is " (2)".
    QTemporaryDir cards;
    QTemporaryDir out;
    QStringList sources;
    for (const char* card : {"cardA", "cardB", "cardC"})
        QVERIFY(QDir(cards.path()).mkdir(QString::fromLatin1(card)));
    sources << cards.filePath(QStringLiteral("cardA/MVI_0001.AVI")) << cards.filePath(QStringLiteral("cardB/MVI_0001.AVI"))
            << cards.filePath(QStringLiteral("cardC/mvi_0001.avi"));
    for (const QString& source : sources)
        QVERIFY(QFile::copy(m_clip, source));
    const Result result =
        convert({QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--output-folder"), out.path(), cards.path()});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.lines.size(), 3);
    const QStringList given{QStringLiteral("MVI_0001.mp4"), QStringLiteral("MVI_0001 (2).mp4"),
                            QStringLiteral("mvi_0001 (3).mp4")};
    for (int i = 0; i < 3; ++i)
        QVERIFY2(result.lines[i].startsWith(QStringLiteral("converted\t") + sources[i] + QLatin1Char('\t')
                                            + out.filePath(given[i]) + QLatin1Char('\t')),
                 qPrintable(result.lines[i]));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 3);
    QCOMPARE(strayFiles(out.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestHeadless)
#include "test_headless.moc"
