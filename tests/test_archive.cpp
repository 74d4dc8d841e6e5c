#include "ResultFiles.h"
#include "SmallTmpfs.h"
#include "TempTree.h"
#include "VideoFixtures.h"
#include "convert/Mp4Check.h"

#include <QDirIterator>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

// `clipwend --convert` on an archive: runs that resume, mirrored folders, a preview, lists of
// files. The built program with the real converter on small clips the test makes.
class TestArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void skipExisting_data();
    void skipExisting();
    void keepFoldersMirrorsEachNamedFolder();
    void keepFoldersNeverFollowsALink();
    void dryRunWritesNothingAndShowsTheRun();
    void dryRunFailsWhereTheRunFails_data();
    void dryRunFailsWhereTheRunFails();
    void dryRunLeavesEveryFolderAsItWas();
    void nulSeparatedListFromStandardInput();
    void emptyOperandIsAMissingFile();
    void aFolderNamedTwiceIsConvertedOnce();
    void aMirroredFolderWithoutAnMp4GoesAgain();
    void aBitrateWithoutTargetIsQuotedAsRead();

private:
    struct Line {
        QString status;
        QString output;
        QString detail;
    };
    struct Result {
        int status = -1;
        QMap<QString, Line> lines; // by source, as the report escapes it
        QString errors;
    };
    // variables are set for the program on top of the test's own.
    Result run(const QStringList& arguments, const QString& converter = QStringLiteral("/usr/bin/ffmpeg"),
               const QByteArray& input = {}, const QString& folder = {}, const QMap<QString, QString>& variables = {});
    // Every file and folder below a folder, relative to it.
    static QStringList contents(const QString& folder);
    // The same, each with its type, mode and modification time.
    static QStringList stamped(const QString& folder);

    QTemporaryDir m_temp;
    QTemporaryDir m_config;
    QString m_clip;
};

void TestArchive::initTestCase()
{
    m_clip = m_temp.filePath(QStringLiteral("clip.avi"));
    QVERIFY(VideoFixtures::MakeAvi(m_clip));
}

TestArchive::Result TestArchive::run(const QStringList& arguments, const QString& converter, const QByteArray& input,
                                     const QString& folder, const QMap<QString, QString>& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("TEMP"), m_temp.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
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

QStringList TestArchive::contents(const QString& folder)
{
    QStringList found;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        found << QDir(folder).relativeFilePath(entries.next());
    found.sort();
    return found;
}

QStringList TestArchive::stamped(const QString& folder)
{
    QStringList found;
    for (const QString& entry : contents(folder)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(QDir(folder).filePath(entry)).constData(), &info) != 0)
            return {};
        found << entry + QStringLiteral(" %1 %2.%3").arg(info.st_mode, 0, 8).arg(info.st_mtim.tv_sec).arg(info.st_mtim.tv_nsec);
    }
    return found;
}

void TestArchive::skipExisting_data()
{
    QTest::addColumn<QString>("change"); // what happens to the second card's MP4 between the runs
    QTest::addColumn<QString>("second"); // the second card's status in the run again

    QTest::newRow("all done") << "nothing"
                              << "skipped";
    QTest::newRow("an MP4 cut short") << "cut"
                                      << "converted";
    QTest::newRow("an MP4 older than its source") << "older 3600"
                                                  << "converted";
    QTest::newRow("an MP4 in a FAT file system's 2-second steps") << "older 1"
                                                                  << "skipped";
    QTest::newRow("an MP4 gone") << "gone"
                                 << "converted";
}

void TestArchive::skipExisting()
{
    QFETCH(QString, change);
    QFETCH(QString, second);
    TempTree cards;
    QTemporaryDir out;
    cards.make({QStringLiteral("cardA/"), QStringLiteral("cardB/")});
    const QString first = cards.path(QStringLiteral("cardA/MVI_0001.AVI"));
    const QString other = cards.path(QStringLiteral("cardB/MVI_0001.AVI"));
    QVERIFY(QFile::copy(m_clip, first) && QFile::copy(m_clip, other));
    const QStringList arguments{QStringLiteral("--skip-existing"), QStringLiteral("-j2"), QStringLiteral("-o"), out.path(),
                                cards.root()};
    QCOMPARE(run(arguments).status, 0);
    const QString firstMp4 = out.filePath(QStringLiteral("MVI_0001.mp4"));
    const QString otherMp4 = out.filePath(QStringLiteral("MVI_0001 (2).mp4"));
    QVERIFY(Mp4Check::IsCompleteMp4(otherMp4));

    const QByteArray nativeOther = QFile::encodeName(otherMp4);
    if (change == QLatin1String("cut"))
        QCOMPARE(::truncate(nativeOther.constData(), QFileInfo(otherMp4).size() / 2), 0);
    else if (change == QLatin1String("gone"))
        QVERIFY(QFile::remove(otherMp4));
    else if (change.startsWith(QLatin1String("older "))) {
        const time_t source = QFileInfo(other).lastModified().toSecsSinceEpoch();
        const time_t past = source - change.section(QLatin1Char(' '), 1).toLongLong();
        const utimbuf times{past, past};
        QCOMPARE(::utime(nativeOther.constData(), &times), 0);
    }
    // With nothing left to do the run again needs no converter at all: one that is not there
    // proves that no source was probed.
    const Result again =
        run(arguments,
            second == QLatin1String("skipped") ? m_temp.filePath(QStringLiteral("none")) : QStringLiteral("/usr/bin/ffmpeg"));
    QCOMPARE(again.status, 0);
    QCOMPARE(again.lines.value(first).status, QStringLiteral("skipped"));
    QCOMPARE(again.lines.value(first).output, firstMp4);
    QCOMPARE(again.lines.value(other).status, second);
    QCOMPARE(again.lines.value(other).output, otherMp4);
    QVERIFY(Mp4Check::IsCompleteMp4(otherMp4));
    QVERIFY2(again.errors.contains(second == QLatin1String("skipped") ? QStringLiteral(" 2 skipped,")
                                                                      : QStringLiteral("1 converted, 1 skipped,")),
             qPrintable(again.errors));
}

void TestArchive::keepFoldersMirrorsEachNamedFolder()
{
    // Two named folders of the same name share their mirror, where the second clip gets " (2)";
    // a file named by itself goes into the output folder itself.
    TempTree tree;
    QTemporaryDir out;
    tree.make({QStringLiteral("A/Videos/2009/cardA/"), QStringLiteral("B/Videos/2009/cardA/")});
    const QString a = tree.path(QStringLiteral("A/Videos/2009/cardA/MVI_0001.AVI"));
    const QString b = tree.path(QStringLiteral("B/Videos/2009/cardA/MVI_0001.AVI"));
    const QString loose = tree.path(QStringLiteral("loose.avi"));
    for (const QString& source : {a, b, loose})
        QVERIFY(QFile::copy(m_clip, source));
    ::umask(022);
    const Result result = run({QStringLiteral("-o"), out.path(), QStringLiteral("--keep-folders"),
                               tree.path(QStringLiteral("A/Videos/")), tree.path(QStringLiteral("B/Videos")), loose});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.lines.value(a).output, out.filePath(QStringLiteral("Videos/2009/cardA/MVI_0001.mp4")));
    QCOMPARE(result.lines.value(b).output, out.filePath(QStringLiteral("Videos/2009/cardA/MVI_0001 (2).mp4")));
    QCOMPARE(result.lines.value(loose).output, out.filePath(QStringLiteral("loose.mp4")));
    QCOMPARE(contents(out.path()),
             (QStringList{"Videos", "Videos/2009", "Videos/2009/cardA", "Videos/2009/cardA/MVI_0001 (2).mp4",
                          "Videos/2009/cardA/MVI_0001.mp4", "loose.mp4"}));
    QCOMPARE(QFileInfo(out.filePath(QStringLiteral("Videos/2009"))).permissions() & QFile::WriteGroup, QFile::Permissions());
}

void TestArchive::keepFoldersNeverFollowsALink()
{
    // A link where a mirrored folder belongs (as another user could plant in a shared folder)
    // fails the source; nothing is written where it leads.
    TempTree tree;
    QTemporaryDir out;
    QTemporaryDir elsewhere;
    tree.make({QStringLiteral("Videos/cardA/")});
    const QString source = tree.path(QStringLiteral("Videos/cardA/clip.avi"));
    QVERIFY(QFile::copy(m_clip, source));
    QVERIFY(QDir(out.path()).mkdir(QStringLiteral("Videos")));
    QVERIFY(QFile::link(elsewhere.path(), out.filePath(QStringLiteral("Videos/cardA"))));
    const Result result =
        run({QStringLiteral("-o"), out.path(), QStringLiteral("--keep-folders"), tree.path(QStringLiteral("Videos"))});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.lines.value(source).status, QStringLiteral("failed"));
    QCOMPARE(result.lines.value(source).detail,
             QStringLiteral("The folder ") + out.filePath(QStringLiteral("Videos/cardA"))
                 + QStringLiteral(" is a symbolic link, which is not followed."));
    QCOMPARE(contents(elsewhere.path()), QStringList());
}

void TestArchive::dryRunWritesNothingAndShowsTheRun()
{
    TempTree tree;
    QTemporaryDir out;
    tree.make({QStringLiteral("Archive/cardA/"), QStringLiteral("Archive/cardB/")});
    const QString a = tree.path(QStringLiteral("Archive/cardA/MVI_0001.AVI"));
    const QString b = tree.path(QStringLiteral("Archive/cardB/MVI_0001.AVI"));
    const QString notes = tree.path(QStringLiteral("Archive/notes.avi"));
    QVERIFY(QFile::copy(m_clip, a) && QFile::copy(m_clip, b));
    QVERIFY(QFile(notes).open(QIODevice::WriteOnly));
    const QStringList arguments{QStringLiteral("-o"), out.path(), QStringLiteral("--keep-folders"),
                                tree.path(QStringLiteral("Archive"))};

    const Result plan = run(QStringList{QStringLiteral("-qn")} + arguments);
    QCOMPARE(plan.status, 1); // as the run will: notes.avi is no video
    QCOMPARE(contents(out.path()), QStringList());
    QCOMPARE(plan.lines.value(notes).status, QStringLiteral("unreadable"));
    QVERIFY2(plan.errors.startsWith(QStringLiteral("clipwend: 2 planned, 1 unreadable, 0 failed in ")), qPrintable(plan.errors));

    const Result done = run(arguments);
    QCOMPARE(done.status, plan.status);
    for (const QString& source : {a, b}) {
        QCOMPARE(plan.lines.value(source).status, QStringLiteral("planned"));
        QCOMPARE(done.lines.value(source).status, QStringLiteral("converted"));
        QCOMPARE(plan.lines.value(source).output, done.lines.value(source).output);
        QCOMPARE(plan.lines.value(source).detail, done.lines.value(source).detail);
    }
    QCOMPARE(done.lines.value(b).output, out.filePath(QStringLiteral("Archive/cardB/MVI_0001.mp4")));
}

void TestArchive::dryRunFailsWhereTheRunFails_data()
{
    QTest::addColumn<QString>("planted"); // what is put below the output folder before both runs
    QTest::addColumn<bool>("keepFolders");
    QTest::addColumn<QString>("detail"); // %1: the output folder, %2: the system's text for the cause

    QTest::newRow("a link where a mirrored folder belongs")
        << "link" << true << "The folder %1/Videos/cardA is a symbolic link, which is not followed.";
    QTest::newRow("an output folder closed to us") << "closed ." << false << "The MP4 file cannot be written into %1/: %2";
    QTest::newRow("a closed folder where a mirrored one is to be made")
        << "closed Videos" << true << "The folder %1/Videos/cardA cannot be made: %2";
    QTest::newRow("a closed mirrored folder")
        << "closed Videos/cardA" << true << "The MP4 file cannot be written into %1/Videos/cardA/: %2";
    QTest::newRow("a folder under the MP4's name") << "folder" << true << "%1/Videos/cardA/clip.mp4: Is a directory";
    QTest::newRow("a pipe under the MP4's name")
        << "pipe" << false << "%1/clip.mp4 is not a regular file, so it is not replaced.";
}

void TestArchive::dryRunFailsWhereTheRunFails()
{
    QFETCH(QString, planted);
    QFETCH(bool, keepFolders);
    QFETCH(QString, detail);
    TempTree tree;
    QTemporaryDir out;
    QTemporaryDir elsewhere;
    tree.make({QStringLiteral("Videos/cardA/")});
    const QString source = tree.path(QStringLiteral("Videos/cardA/clip.avi"));
    QVERIFY(QFile::copy(m_clip, source));
    const QString mirror = out.filePath(QStringLiteral("Videos/cardA"));
    const QString mp4 = keepFolders ? mirror + QStringLiteral("/clip.mp4") : out.filePath(QStringLiteral("clip.mp4"));
    std::unique_ptr<SmallTmpfs> readOnly;
    QString closed;
    QString cause;
    if (planted == QLatin1String("link")) {
        QVERIFY(QDir(out.path()).mkdir(QStringLiteral("Videos")));
        QVERIFY(QFile::link(elsewhere.path(), mirror));
    } else if (planted.startsWith(QLatin1String("closed "))) {
        // Root may write into any folder, so it gets a read-only file system there instead.
        closed = out.filePath(planted.section(QLatin1Char(' '), 1));
        QVERIFY(QDir().mkpath(closed));
        if (::geteuid() == 0) {
            readOnly = std::make_unique<SmallTmpfs>(closed, "size=64k", MS_RDONLY);
            if (!readOnly->error().isEmpty())
                QSKIP(qPrintable(readOnly->error()));
            cause = ResultFiles::errnoText(EROFS);
        } else {
            QVERIFY(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            cause = ResultFiles::errnoText(EACCES);
        }
    } else if (planted == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(mp4));
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(mp4).constData(), 0600), 0);
    }
    const QStringList arguments = keepFolders
        ? QStringList{QStringLiteral("-o"), out.path(), QStringLiteral("--keep-folders"), tree.path(QStringLiteral("Videos"))}
        : QStringList{QStringLiteral("-o"), out.path(), source};
    const QString reason = QString(detail).replace(QStringLiteral("%1"), out.path()).replace(QStringLiteral("%2"), cause);

    const Result plan = run(QStringList{QStringLiteral("-n")} + arguments);
    const Result done = run(arguments);
    for (const Result& result : {plan, done}) {
        QCOMPARE(result.status, 1);
        QCOMPARE(result.lines.value(source).status, QStringLiteral("failed"));
        QCOMPARE(result.lines.value(source).detail, reason);
    }
    QCOMPARE(contents(elsewhere.path()), QStringList());
    readOnly.reset();
    if (!closed.isEmpty())
        QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestArchive::dryRunLeavesEveryFolderAsItWas()
{
    // A private runtime folder is where the work folder would go; TEMP is there too, as a fallback.
    QTemporaryDir runtime;
    QTemporaryDir temp;
    const QMap<QString, QString> variables{{QStringLiteral("XDG_RUNTIME_DIR"), runtime.path()},
                                           {QStringLiteral("TEMP"), temp.path()}};
    TempTree tree;
    QTemporaryDir out;
    tree.make({QStringLiteral("Videos/cardA/"), QStringLiteral("Videos/cardB/")});
    const QString a = tree.path(QStringLiteral("Videos/cardA/MVI_0001.AVI"));
    const QString b = tree.path(QStringLiteral("Videos/cardB/MVI_0002.AVI"));
    QVERIFY(QFile::copy(m_clip, a) && QFile::copy(m_clip, b));
    // An older MP4 the run would replace, and what a killed run left, which the run would remove.
    const QString mirror = out.filePath(QStringLiteral("Videos/cardA"));
    QVERIFY(QDir().mkpath(mirror));
    const QString gone = ResultFiles::ownerTag(ResultFiles::goneProcessId());
    ResultFiles::writeFile(mirror + QStringLiteral("/MVI_0001.mp4"), "older mp4");
    ResultFiles::writeFile(mirror + QStringLiteral("/.MVI_0001.mp4.") + gone + QStringLiteral("-abcd1234.clipwend-part"), "left");
    const QStringList before = stamped(out.path());
    const QStringList arguments{QStringLiteral("-n"), QStringLiteral("-o"), out.path(), QStringLiteral("--keep-folders"),
                                tree.path(QStringLiteral("Videos"))};

    const Result fresh = run(arguments, QStringLiteral("/usr/bin/ffmpeg"), {}, {}, variables);
    QCOMPARE(fresh.status, 0);
    QCOMPARE(fresh.lines.value(a).status, QStringLiteral("planned"));
    QCOMPARE(fresh.lines.value(a).output, mirror + QStringLiteral("/MVI_0001.mp4"));
    QCOMPARE(fresh.lines.value(b).status, QStringLiteral("planned"));
    QCOMPARE(fresh.lines.value(b).output, out.filePath(QStringLiteral("Videos/cardB/MVI_0002.mp4")));
    QCOMPARE(contents(runtime.path()), QStringList());
    QCOMPARE(contents(temp.path()), QStringList());
    QCOMPARE(stamped(out.path()), before);

    // A work folder that is there keeps what a gone process left in it, which a run would sweep.
    const QString work = runtime.filePath(QStringLiteral("clipwend-") + QString::number(::getuid()));
    QVERIFY(QDir().mkdir(work));
    QVERIFY(QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString stale = QStringLiteral("probe-") + gone + QStringLiteral("-abcd1234.txt");
    ResultFiles::writeFile(QDir(work).filePath(stale), "left behind\n");
    const QStringList workBefore = stamped(runtime.path());
    const Result existing = run(arguments, QStringLiteral("/usr/bin/ffmpeg"), {}, {}, variables);
    QCOMPARE(existing.status, 0);
    QCOMPARE(existing.lines.value(a).status, QStringLiteral("planned"));
    QCOMPARE(stamped(runtime.path()), workBefore);
    QCOMPARE(contents(temp.path()), QStringList());
    QCOMPARE(stamped(out.path()), before);
}

void TestArchive::nulSeparatedListFromStandardInput()
{
    // As `find -print0` writes it: relative names from the current folder, one with a line end.
    TempTree tree;
    QTemporaryDir out;
    tree.make({QStringLiteral("sub/")});
    const QString odd = tree.path(QStringLiteral("sub/two\nlines.avi"));
    const QString plain = tree.path(QStringLiteral("plain.avi"));
    QVERIFY(QFile::copy(m_clip, odd) && QFile::copy(m_clip, plain));
    const Result result =
        run({QStringLiteral("-o"), out.path(), QStringLiteral("-0"), QStringLiteral("--files-from"), QStringLiteral("-")},
            QStringLiteral("/usr/bin/ffmpeg"), QByteArray("./sub/two\nlines.avi") + '\0' + "plain.avi" + '\0', tree.root());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.lines.keys(), (QStringList{plain, tree.path(QStringLiteral("sub/two\\nlines.avi"))}));
    QCOMPARE(result.lines.value(plain).output, out.filePath(QStringLiteral("plain.mp4")));
    QVERIFY(Mp4Check::IsCompleteMp4(out.filePath(QStringLiteral("two\nlines.mp4"))));
}

void TestArchive::emptyOperandIsAMissingFile()
{
    QTemporaryDir out;
    const Result result = run({QStringLiteral("-o"), out.path(), QString(), m_clip});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.lines.value(QString()).status, QStringLiteral("unreadable"));
    QCOMPARE(result.lines.value(QString()).detail, QStringLiteral("No such file or directory"));
    QCOMPARE(result.lines.value(m_clip).status, QStringLiteral("converted"));
}

void TestArchive::aFolderNamedTwiceIsConvertedOnce()
{
    TempTree tree;
    QTemporaryDir out;
    tree.make({QStringLiteral("Videos/")});
    const QString source = tree.path(QStringLiteral("Videos/clip.avi"));
    QVERIFY(QFile::copy(m_clip, source));
    const Result result = run({QStringLiteral("-o"), out.path(), QStringLiteral("Videos"), QStringLiteral("./Videos/"), source},
                              QStringLiteral("/usr/bin/ffmpeg"), {}, tree.root());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.lines.keys(), QStringList{source});
    QCOMPARE(contents(out.path()), QStringList{QStringLiteral("clip.mp4")});
}

void TestArchive::aMirroredFolderWithoutAnMp4GoesAgain()
{
    // The encode fails after its folders were made: they go again, the output folder's own stay.
    TempTree tree;
    QTemporaryDir out;
    tree.make({QStringLiteral("Videos/cardA/")});
    const QString source = tree.path(QStringLiteral("Videos/cardA/clip.avi"));
    VideoFixtures::WriteInstructions(
        source,
        {QStringLiteral("report=  Duration: 00:00:01.00, start: 0.000000, bitrate: 600 kb/s"), QStringLiteral("encode-exit=1")});
    QVERIFY(QDir(out.path()).mkdir(QStringLiteral("kept")));
    const Result result =
        run({QStringLiteral("-o"), out.path(), QStringLiteral("--keep-folders"), tree.path(QStringLiteral("Videos"))},
            VideoFixtures::FakeConverter());
    QCOMPARE(result.lines.value(source).status, QStringLiteral("failed"));
    QCOMPARE(contents(out.path()), QStringList{QStringLiteral("kept")});
}

void TestArchive::aBitrateWithoutTargetIsQuotedAsRead()
{
    QTemporaryDir out;
    const QString source = m_temp.filePath(QStringLiteral("zero.avi"));
    VideoFixtures::WriteInstructions(source,
                                     {QStringLiteral("report=  Duration: 00:00:01.00, start: 0.000000, bitrate: 0 kb/s")});
    const Result result = run({QStringLiteral("-o"), out.path(), source}, VideoFixtures::FakeConverter());
    QCOMPARE(result.lines.value(source).status, QStringLiteral("unreadable"));
    QCOMPARE(result.lines.value(source).detail, QStringLiteral("Its bitrate \"0\" gives no target at this quality."));
}

QTEST_GUILESS_MAIN(TestArchive)
#include "test_archive.moc"
