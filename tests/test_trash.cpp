// Sources moved to the desktop's trash once their MP4 is proven: the trash as another program
// reads it (trash-cli), on the home file system and on another one, and every source that must
// stay where it is.
#include "CommandLineRun.h"
#include "ConvertRun.h"
#include "ScopedVariable.h"
#include "SmallTmpfs.h"
#include "VideoFixtures.h"
#include "common/DesktopTrash.h"
#include "convert/SourceTrash.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stats the path and turns the result into a FileIdentity. Returns nullopt when stat fails, for
// example when nothing exists at the path.
std::optional<FileIdentity> identityOf(const QString& path)
{
    struct stat info {};
    // QFile::encodeName gives the name in the local file-name encoding, so a name such as one with
    // "ü" reaches stat the way the file system stores it.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity::of(info);
}

// Returns an empty string when the file cannot be opened. A missing record then fails the caller's
// regex or contains check instead of stopping the test some other way.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestTrash : public QObject {
    Q_OBJECT

private:
    // trash-list and trash-restore of trash-cli, in the environment of the program's runs.
    CommandLineRun::Result trashCli(const QString& program, const QStringList& arguments, const QByteArray& input = {}) const
    {
        // Without the tool this returns a default Result with no lines. Every caller checks for
        // trash-cli itself and skips first, so an empty result is never mistaken for an empty
        // trash.
        if (QStandardPaths::findExecutable(program).isEmpty())
            return {};
        // Runs the tool with the same base folder and config folder as the program's own runs, so
        // it sees the same data home and therefore the same home trash. The input goes to the
        // tool's standard input, and the timeout is 30000 ms.
        return CommandLineRun(base(), m_session.path(QStringLiteral("config"))).withInput(input).run(program, arguments, 30000);
    }
    // The session's root folder with "." and redundant separators removed. CommandLineRun derives
    // the data home from it.
    QString base() const { return QDir::cleanPath(m_session.path(QStringLiteral("."))); }
    // The home trash lies in a folder named Trash directly under the data home, with files/ and
    // info/ below it.
    QString trashFolder() const { return m_dataHome + QStringLiteral("/Trash"); }
    QString copyOfClip(const QString& folder, const QString& name) const
    {
        // The copy is placed directly in the given folder under the given name. The path is
        // returned on success, and an empty string means the copy failed.
        const QString path = folder + u'/' + name;
        // QFile::copy refuses to overwrite an existing file, so any file left at the path is
        // removed first. A test can therefore copy the clip to the same name twice.
        QFile::remove(path);
        return QFile::copy(m_session.clip(), path) ? path : QString();
    }

    // The session owns the test clip, the config folder and the root folder that every run and
    // trash-cli call in this class shares.
    ConvertRun::Session m_session;
    // Set once in initTestCase and kept for the whole class. It is the data home under which both
    // in-process moves and child runs keep their trash.
    QString m_dataHome;

private Q_SLOTS:
    void initTestCase()
    {
        // Every test copies this clip, so nothing can run without it.
        QVERIFY(m_session.makeClip());
        // The trash the program uses in its runs is the one the test looks at.
        m_dataHome = CommandLineRun::dataHome(base());
        // Exported into this process as well, so DesktopTrash::moveToTrash, called directly by
        // some tests, uses the same home trash as the child runs and trash-cli.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome));
        // The data home must exist before the first move, because the trash is created inside it.
        QVERIFY(QDir().mkpath(m_dataHome));
    }

    void homeTrashKeepsWhatRestoreNeeds()
    {
        // The test ends with trash-list and trash-restore. Without them it is skipped before it
        // changes anything.
        if (QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty())
            QSKIP("trash-cli is not installed");
        QTemporaryDir folder;
        // The space and the non-ASCII letter exercise the percent-encoding of the Path line in the
        // record.
        const QString name = QStringLiteral("Urlaub 1 ü.avi");
        const QString first = copyOfClip(folder.path(), name);
        QVERIFY(!first.isEmpty());
        const Expected<QString> moved = DesktopTrash::moveToTrash(first);
        QVERIFY2(moved, moved ? "" : qPrintable(moved.failure().description()));
        // The first file of a name keeps that name in files/.
        QCOMPARE(*moved, trashFolder() + QStringLiteral("/files/") + name);
        QVERIFY(!QFileInfo::exists(first));
        const QString record = readAll(trashFolder() + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        // The record must hold the canonical absolute path. The temporary folder's path may pass
        // through a symbolic link, so it is resolved before the comparison.
        const QString path = QFileInfo(folder.path()).canonicalFilePath() + u'/' + name;
        // The record must be exactly three lines: the header, Path in percent-encoded UTF-8 with
        // '/' left as it is, and a DeletionDate in the form YYYY-MM-DDThh:mm:ss with no fraction
        // or zone. For example, "Urlaub 1 ü.avi" must appear as "Urlaub%201%20%C3%BC.avi".
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^\\[Trash Info\\]\nPath=%1\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$")
                         .arg(QRegularExpression::escape(QString::fromLatin1(path.toUtf8().toPercentEncoding("/")))))
                     .match(record)
                     .hasMatch(),
                 qPrintable(record));

        // A second file of that name takes the next free one; both go back where they were.
        QVERIFY(!copyOfClip(folder.path(), name).isEmpty());
        // The copy above recreated a file at the same path as first, so that path is moved again.
        const Expected<QString> again = DesktopTrash::moveToTrash(first);
        QVERIFY(again);
        // On a name clash, ".2" is inserted before the extension. The extension stays last, so the
        // file keeps its type.
        QCOMPARE(*again, trashFolder() + QStringLiteral("/files/Urlaub 1 ü.2.avi"));
        const CommandLineRun::Result listed = trashCli(QStringLiteral("trash-list"), {});
        // Both records name the same original path, so trash-list shows it twice.
        QCOMPARE(listed.lines.filter(path).size(), 2);
        // The prompt of trash-restore is answered with "0" on standard input, which picks the
        // first candidate it lists for that folder.
        trashCli(QStringLiteral("trash-restore"), {folder.path()}, "0\n");
        QVERIFY(QFileInfo::exists(first));
        // The restored file has the clip's exact content, so the move kept the bytes unchanged.
        QCOMPARE(VideoFixtures::checksum(first), VideoFixtures::checksum(m_session.clip()));
    }

    void homeTrashIsMadeWhereThereIsNone()
    {
        QTemporaryDir folder;
        // None of the folders on this path exist yet, and one of them contains a space. The move
        // has to create the whole chain down to Trash/files.
        const QString dataHome = folder.filePath(QStringLiteral("new account/.local/share"));
        const ScopedVariable variable("XDG_DATA_HOME", dataHome);
        const QString source = copyOfClip(folder.path(), QStringLiteral("clip.avi"));
        const Expected<QString> moved = DesktopTrash::moveToTrash(source);
        QVERIFY2(moved, moved ? "" : qPrintable(moved.failure().description()));
        // The file lands in the trash under the temporary data home, not the one set in
        // initTestCase.
        QCOMPARE(*moved, dataHome + QStringLiteral("/Trash/files/clip.avi"));
    }

    void anotherFileSystemHasItsOwnTrash_data()
    {
        // The "prepared" column names what the file system's top holds before the move.
        QTest::addColumn<QString>("prepared"); // what the file system's top holds before
        // The "trash" column is the trash relative to the top. Empty means the move is refused and
        // the source stays.
        QTest::addColumn<QString>("trash");    // where the file goes; empty: it stays
        // The effective user id is part of the names of trash folders at a file system's top.
        const QString uid = QString::number(::geteuid());
        // With nothing prepared at the top, a folder .Trash-<uid> is created.
        QTest::newRow("nothing yet: a trash of the user's own") << ""
                                                                << ".Trash-" + uid;
        // A .Trash with the sticky bit gets a subfolder named after the uid.
        QTest::newRow("the administrator's sticky .Trash") << "sticky"
                                                           << ".Trash/" + uid;
        // Without the sticky bit, .Trash is ignored and .Trash-<uid> is used instead.
        QTest::newRow("a .Trash without the sticky bit is passed over") << "unsticky"
                                                                        << ".Trash-" + uid;
        // A per-user trash that is a symbolic link is refused rather than followed.
        QTest::newRow("the user's trash a link") << "link"
                                                 << "";
        // A per-user trash that others may write is refused.
        QTest::newRow("the user's trash open to others") << "open"
                                                         << "";
    }

    void anotherFileSystemHasItsOwnTrash()
    {
        QFETCH(QString, prepared);
        QFETCH(QString, trash);
        QTemporaryDir mountPoint;
        // The tmpfs of 4 MB gives the file a file system other than the home one. When it cannot
        // be mounted, the error text is the reason for the skip.
        const SmallTmpfs disk(mountPoint.path(), "size=4m,mode=0755");
        if (!disk.error().isEmpty())
            QSKIP(qPrintable(disk.error()));
        // Resolved so that expected paths match the form that moveToTrash reports.
        const QString top = QFileInfo(mountPoint.path()).canonicalFilePath();
        // The per-user trash path at the top, as bytes for the POSIX calls of the link and open
        // rows.
        const QByteArray own = QFile::encodeName(top + QStringLiteral("/.Trash-") + QString::number(::geteuid()));
        if (prepared == QLatin1String("sticky") || prepared == QLatin1String("unsticky")) {
            QVERIFY(QDir(top).mkdir(QStringLiteral(".Trash")));
            // Mode 01777 sets the sticky bit and 0777 leaves it off. chmod sets the bits exactly,
            // regardless of the umask.
            QCOMPARE(::chmod(QFile::encodeName(top + QStringLiteral("/.Trash")).constData(),
                             prepared == QLatin1String("sticky") ? 01777 : 0777),
                     0);
        } else if (prepared == QLatin1String("link")) {
            QVERIFY(QDir(top).mkdir(QStringLiteral("elsewhere")));
            // The relative link points at a real folder on the same disk, so only its being a link
            // can make the trash unusable.
            QCOMPARE(::symlink("elsewhere", own.constData()), 0);
        } else if (prepared == QLatin1String("open")) {
            // mkdir's mode is filtered by the umask, so the folder is created private and chmod
            // then opens it to everyone.
            QCOMPARE(::mkdir(own.constData(), 0700), 0);
            QCOMPARE(::chmod(own.constData(), 0777), 0);
        }
        // A subfolder makes the record's relative Path non-trivial: "Camera/clip.avi" rather than
        // just the name.
        QVERIFY(QDir(top).mkdir(QStringLiteral("Camera")));
        const QString source = copyOfClip(top + QStringLiteral("/Camera"), QStringLiteral("clip.avi"));
        const Expected<QString> moved = DesktopTrash::moveToTrash(source);
        // In the refused rows the move must fail with a description that names the missing trash,
        // and the source must remain.
        if (trash.isEmpty()) {
            QVERIFY(!moved);
            QVERIFY2(moved.failure().description().startsWith(QStringLiteral("There is no usable trash on its file system")),
                     qPrintable(moved.failure().description()));
            QVERIFY(QFileInfo::exists(source));
            return;
        }
        QVERIFY2(moved, moved ? "" : qPrintable(moved.failure().description()));
        QCOMPARE(*moved, top + u'/' + trash + QStringLiteral("/files/clip.avi"));
        // Whatever trash is used or created must be neither readable nor writable by others and
        // not readable by its group.
        QCOMPARE(QFileInfo(top + u'/' + trash).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
                 QFile::Permissions());
        // The record holds the path below the file system's top, which still holds when the disk
        // is mounted elsewhere.
        QVERIFY(readAll(top + u'/' + trash + QStringLiteral("/info/clip.avi.trashinfo"))
                    .contains(QStringLiteral("\nPath=Camera/clip.avi\n")));
        if (QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty())
            QSKIP("trash-cli is not installed");
        // trash-list joins the relative Path with the disk's top, so its output holds the source's
        // absolute path.
        QVERIFY(trashCli(QStringLiteral("trash-list"), {}).lines.join(u'\n').contains(source));
    }

    void sourceGoesOnlyWhileStillProven_data()
    {
        // The "scene" column is what happens between the conversion and the move.
        QTest::addColumn<QString>("scene");  // what happens between the conversion and the move
        // The "reason" column is what dispose has to report. "%1" stands for the MP4's path, and
        // empty means the source goes to the trash.
        QTest::addColumn<QString>("reason"); // empty: it goes
        QTest::newRow("nothing") << ""
                                 << "";
        QTest::newRow("the source written to") << "touched"
                                               << "It was changed after it was converted.";
        QTest::newRow("the source replaced by a copy of itself, times kept") << "replaced"
                                                                             << "It was changed after it was converted.";
        QTest::newRow("the MP4 cut after it was published") << "cut"
                                                            << "Its MP4 %1 is no longer its complete result.";
        QTest::newRow("the MP4 gone") << "gone"
                                      << "Its MP4 %1 is no longer its complete result.";
    }

    void sourceGoesOnlyWhileStillProven()
    {
        QFETCH(QString, scene);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString source = copyOfClip(folder.path(), QStringLiteral("clip.avi"));
        const QString mp4 = folder.filePath(QStringLiteral("clip.mp4"));
        // A real conversion beside the source. Its report line, looked up by source path, must say
        // converted before dispose gets a chance.
        QCOMPARE(m_session.run({QStringLiteral("--beside-source"), source}).lines.value(source).status,
                 QStringLiteral("converted"));
        // The result is built the way a run would hand it over. The source's identity is taken
        // now, before the scene changes anything, so dispose compares it with the file as it is
        // afterwards.
        SourceResult result;
        result.source = source;
        result.status = SourceResult::Status::Converted;
        result.output = mp4;
        result.sourceIdentity = identityOf(source);
        if (scene == QLatin1String("touched")) {
            QFile file(source);
            QVERIFY(file.open(QIODevice::Append));
            // One appended byte changes the source's size and modification time.
            file.write("x");
        } else if (scene == QLatin1String("replaced")) {
            const QString copy = folder.filePath(QStringLiteral("copy"));
            // cp -p keeps the times and mode, and rename then puts the copy in the source's place.
            // The row expects this to count as changed, so equal content and times alone do not
            // keep a source proven.
            QVERIFY(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), source, copy}) == 0);
            QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(source).constData()) == 0);
        } else if (scene == QLatin1String("cut")) {
            // Cutting 100 bytes leaves an MP4 that exists but is no longer the whole result.
            QVERIFY(QFile::resize(mp4, QFileInfo(mp4).size() - 100));
        } else if (scene == QLatin1String("gone")) {
            QVERIFY(QFile::remove(mp4));
        }
        SourceTrash::dispose(result);
        // The MP4's path is put in for "%1". A reason without "%1" is compared as it stands.
        QCOMPARE(result.trashReason, reason.contains(QLatin1String("%1")) ? reason.arg(mp4) : reason);
        QCOMPARE(result.trash, reason.isEmpty() ? SourceResult::Trash::Moved : SourceResult::Trash::Stayed);
        // The source is gone exactly when no reason was given.
        QCOMPARE(QFileInfo::exists(source), !reason.isEmpty());
    }

    void commandLineMovesProvenSources()
    {
        QTemporaryDir folder;
        const QString fresh = copyOfClip(folder.path(), QStringLiteral("fresh.avi"));
        const QString earlier = copyOfClip(folder.path(), QStringLiteral("earlier.avi"));
        // Without the option the report keeps its four fields and every source stays.
        const CommandLineRun::Result plain = CommandLineRun(base(), m_session.path(QStringLiteral("config")))
                                                 .convert({QStringLiteral("--beside-source"), earlier});
        // Without the option, the one report line keeps its four tab-separated fields and the
        // source stays.
        QCOMPARE(plain.lines.size(), 1);
        QCOMPARE(plain.lines.first().split(u'\t').size(), 4);
        QVERIFY(QFileInfo::exists(earlier));

        // Skipped with its own whole MP4 there counts as converted.
        const CommandLineRun::Result run = CommandLineRun(base(), m_session.path(QStringLiteral("config")))
                                               .convert({QStringLiteral("--beside-source"), QStringLiteral("--skip-existing"),
                                                         QStringLiteral("--trash-source"), QStringLiteral("-q"), fresh, earlier});
        // The run succeeds, with exit status 0.
        QCOMPARE(run.status, 0);
        QStringList lines = run.lines;
        // Sorted because the order of report lines is not fixed. "converted" sorts before
        // "skipped".
        lines.sort();
        QCOMPARE(lines.size(), 2);
        // Each line starts with its status and source, and with the option it gets a fifth field
        // that says "trashed".
        QVERIFY2(lines.at(0).startsWith(QStringLiteral("converted\t") + fresh)
                     && lines.at(0).endsWith(QStringLiteral("\ttrashed")),
                 qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("skipped\t") + earlier)
                     && lines.at(1).endsWith(QStringLiteral("\ttrashed")),
                 qPrintable(lines.at(1)));
        // The summary on standard error counts two moved sources and gives their size in kB, with
        // a note that the space comes free only when the trash is emptied.
        QVERIFY2(QRegularExpression(QStringLiteral("clipwend: 1 converted, 1 skipped, 0 unreadable, 0 failed, 2 moved to the "
                                                   "trash \\([0-9.]+ kB, free once the trash is emptied\\) in "))
                     .match(run.errors)
                     .hasMatch(),
                 qPrintable(run.errors));
        QVERIFY(!QFileInfo::exists(fresh));
        QVERIFY(!QFileInfo::exists(earlier));
        // Only the source goes to the trash. Its MP4 stays beside where it was.
        QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("fresh.mp4"))));
        if (QStandardPaths::findExecutable(QStringLiteral("trash-restore")).isEmpty())
            QSKIP("trash-cli is not installed");
        // Restoring fresh proves that the trashed source is intact and can be restored with a
        // desktop tool.
        trashCli(QStringLiteral("trash-restore"), {fresh}, "0\n");
        QCOMPARE(VideoFixtures::checksum(fresh), VideoFixtures::checksum(m_session.clip()));
    }

    void sourceStaysWhereItIs_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("status");
        // The "field" column is the fifth report field, or the text it starts with. "-" means no
        // move was attempted.
        QTest::addColumn<QString>("field"); // the fifth field, or how it begins
        QTest::newRow("partial") << "damaged"
                                 << "partial"
                                 << "-";
        QTest::newRow("failed") << "failed"
                                << "failed"
                                << "-";
        QTest::newRow("written to while it was converted") << "grown"
                                                           << "converted"
                                                           << "It was changed after it was converted.";
        QTest::newRow("a dry run") << "dry"
                                   << "planned"
                                   << "would move";
        QTest::newRow("no usable trash") << "no trash"
                                         << "converted"
                                         << "There is no usable trash on its file system:";
    }

    void sourceStaysWhereItIs()
    {
        QFETCH(QString, scene);
        QFETCH(QString, status);
        QFETCH(QString, field);
        QTemporaryDir folder;
        const QString source = folder.filePath(QStringLiteral("clip.avi"));
        // By default the real converter runs. The failed and grown rows swap in the fake one.
        QString converter = CommandLineRun::realConverter();
        QStringList arguments{QStringLiteral("--beside-source"), QStringLiteral("--trash-source"), source};
        QMap<QString, QString> variables;
        if (scene == QLatin1String("failed") || scene == QLatin1String("grown")) {
            // The fake converter follows instructions written for the source: a duration to
            // report, then either a source that grows while encoding or an exit with status 1, and
            // output written in either case.
            converter = VideoFixtures::fakeConverter();
            VideoFixtures::writeInstructions(
                source,
                {QStringLiteral("report=  Duration: 00:00:02.00, start: 0.000000, bitrate: 500 kb/s"),
                 scene == QLatin1String("grown") ? QStringLiteral("encode-grow-source=1") : QStringLiteral("encode-exit=1"),
                 QStringLiteral("encode-write=1")});
        } else {
            // Every other row starts from a copy of the real clip.
            QVERIFY(!copyOfClip(folder.path(), QStringLiteral("clip.avi")).isEmpty());
        }
        if (scene == QLatin1String("damaged")) {
            // The clip is rewritten before its middle is damaged. The damage below makes the
            // conversion only partial.
            QVERIFY(VideoFixtures::makeAvi(source, QStringLiteral("mpeg4"), false, 3));
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The bytes from one quarter to three quarters of the file become zeros. For a
            // 1000-byte file, bytes 250 to 749 are zeroed.
            QVERIFY(file.seek(file.size() * 25 / 100));
            file.write(QByteArray(file.size() * 50 / 100, '\0'));
        } else if (scene == QLatin1String("dry")) {
            // With --dry-run nothing is converted or moved. The report only says what would
            // happen.
            arguments.prepend(QStringLiteral("--dry-run"));
        } else if (scene == QLatin1String("no trash")) {
            // A home trash that is a file, not a folder.
            const QString dataHome = folder.filePath(QStringLiteral("data"));
            QVERIFY(QDir().mkpath(dataHome));
            // An empty regular file named Trash makes the home trash unusable. The variable goes
            // only to the child run through set(), so this process keeps its own data home.
            QFile file(dataHome + QStringLiteral("/Trash"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            variables.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        }
        // Taken before the run, so that a source that stays can also be shown to be byte for byte
        // the same.
        const QByteArray before = VideoFixtures::checksum(source);
        const CommandLineRun::Result run =
            CommandLineRun(base(), m_session.path(QStringLiteral("config")), converter).set(variables).convert(arguments);
        QCOMPARE(run.lines.size(), 1);
        const QStringList fields = run.lines.first().split(u'\t');
        // With --trash-source every line has a fifth field, even when nothing is moved.
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields.at(0), status);
        QVERIFY2(fields.at(4).startsWith(field), qPrintable(fields.at(4)));
        QVERIFY(QFileInfo::exists(source));
        // The grown row has changed its source on purpose, so only the other rows compare
        // checksums.
        if (scene != QLatin1String("grown"))
            QCOMPARE(VideoFixtures::checksum(source), before);
        // A dry run counts what it would move. A converted source that stays is counted as 0
        // moved, 0 bytes, and 1 left in place.
        if (scene == QLatin1String("dry"))
            QVERIFY2(run.errors.contains(QStringLiteral(", would move 1 to the trash")), qPrintable(run.errors));
        else if (status == QLatin1String("converted"))
            QVERIFY2(run.errors.contains(
                         QStringLiteral(", 0 moved to the trash (0 bytes, free once the trash is emptied), 1 left in place")),
                     qPrintable(run.errors));
    }
};

QTEST_GUILESS_MAIN(TestTrash)
#include "test_trash.moc"
