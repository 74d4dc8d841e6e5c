/*
 * Runs the built program's convert mode with the real converter and sets a dry run (-n) against
 * the real run on the same arguments. ConvertRun::Session makes one clip in initTestCase, and each
 * test copies it into its own tree; run() starts the program and returns its exit status, its
 * error text and a line per source with status, output and detail. The tests check that the plan
 * reports the same outputs and failures as the run and that it writes nothing, by listing or
 * stamping the output, runtime and temp folders before and after. The last slot gives up
 * CAP_FOWNER for the whole test process, so it must stay last, as QtTest runs slots in declaration
 * order.
 */
#include "ConvertRun.h"
#include "FolderListing.h"
#include "ResultFiles.h"
#include "SmallTmpfs.h"
#include "TempTree.h"
#include "VideoFixtures.h"

#include <QTemporaryDir>
#include <QtTest>
#include <linux/capability.h>
#include <memory>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

// `clipwend --convert -n`: the run shown before it is made, meeting what the run would meet and
// leaving every folder as it was. The built program with the real converter on a clip it makes.
class TestDryRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test copies this clip, so failing to make it stops the whole test case at once.
    void initTestCase();
    void dryRunWritesNothingAndShowsTheRun();
    void dryRunFailsWhereTheRunFails_data();
    void dryRunFailsWhereTheRunFails();
    void dryRunLeavesEveryFolderAsItWas();
    // Last: it gives up, for every program this test starts, the right to replace others' files.
    void anotherUsersMp4InASharedFolderIsNotPlanned();

private:
    using Result = ConvertRun::Result;

    // Shared by all tests: it holds the clip made once and starts each run of the program.
    ConvertRun::Session m_runs;
};

void TestDryRun::initTestCase() { QVERIFY(m_runs.makeClip()); }

void TestDryRun::dryRunWritesNothingAndShowsTheRun()
{
    TempTree tree;
    QTemporaryDir out;
    // The trailing slashes make folders only; the clips are copied in below.
    tree.make({QStringLiteral("Archive/cardA/"), QStringLiteral("Archive/cardB/")});
    // Two sources share one name in different folders; with --keep-folders their outputs stay
    // apart under mirrored cardA and cardB folders.
    const QString a = tree.path(QStringLiteral("Archive/cardA/MVI_0001.AVI"));
    const QString b = tree.path(QStringLiteral("Archive/cardB/MVI_0001.AVI"));
    const QString notes = tree.path(QStringLiteral("Archive/notes.avi"));
    QVERIFY(QFile::copy(m_runs.clip(), a) && QFile::copy(m_runs.clip(), b));
    // An empty file with a video extension cannot be read as video, which makes both runs end with
    // status 1.
    QVERIFY(QFile(notes).open(QIODevice::WriteOnly));
    const QStringList arguments{QStringLiteral("-o"), out.path(), QStringLiteral("--keep-folders"),
                                tree.path(QStringLiteral("Archive"))};

    // The dry run goes first, so the empty listing below shows that planning alone wrote nothing.
    const Result plan = m_runs.run(QStringList{QStringLiteral("-qn")} + arguments);
    QCOMPARE(plan.status, 1); // as the run will: notes.avi is no video
    QCOMPARE(FolderListing::Contents(out.path()), QStringList());
    QCOMPARE(plan.lines.value(notes).status, QStringLiteral("unreadable"));
    // The summary counts the two clips as planned and notes.avi as unreadable.
    QVERIFY2(plan.errors.startsWith(QStringLiteral("clipwend: 2 planned, 1 unreadable, 0 failed in ")), qPrintable(plan.errors));

    const Result done = m_runs.run(arguments);
    QCOMPARE(done.status, plan.status);
    for (const QString& source : {a, b}) {
        QCOMPARE(plan.lines.value(source).status, QStringLiteral("planned"));
        QCOMPARE(done.lines.value(source).status, QStringLiteral("converted"));
        // Output and detail must match between plan and run, so the plan shows exactly where each
        // MP4 would go.
        QCOMPARE(plan.lines.value(source).output, done.lines.value(source).output);
        QCOMPARE(plan.lines.value(source).detail, done.lines.value(source).detail);
    }
    // Example of mirroring: Archive/cardB/MVI_0001.AVI becomes Archive/cardB/MVI_0001.mp4 below
    // the output folder.
    QCOMPARE(done.lines.value(b).output, out.filePath(QStringLiteral("Archive/cardB/MVI_0001.mp4")));
}

void TestDryRun::dryRunFailsWhereTheRunFails_data()
{
    QTest::addColumn<QString>("planted"); // what is put below the output folder before both runs
    QTest::addColumn<bool>("keepFolders");
    QTest::addColumn<QString>("detail"); // %1: the output folder, %2: the system's text for the cause

    // In these rows "link" puts a link where Videos/cardA is mirrored, "closed X" makes X below
    // the output unwritable, and "folder" and "pipe" take the MP4's own name.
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

void TestDryRun::dryRunFailsWhereTheRunFails()
{
    QFETCH(QString, planted);
    QFETCH(bool, keepFolders);
    QFETCH(QString, detail);
    TempTree tree;
    QTemporaryDir out;
    QTemporaryDir elsewhere;
    tree.make({QStringLiteral("Videos/cardA/")});
    const QString source = tree.path(QStringLiteral("Videos/cardA/clip.avi"));
    QVERIFY(QFile::copy(m_runs.clip(), source));
    const QString mirror = out.filePath(QStringLiteral("Videos/cardA"));
    // Where the MP4 lands: inside the mirrored folder with --keep-folders, else directly in the
    // output folder.
    const QString mp4 = keepFolders ? mirror + QStringLiteral("/clip.mp4") : out.filePath(QStringLiteral("clip.mp4"));
    std::unique_ptr<SmallTmpfs> readOnly;
    QString closed;
    QString cause;
    if (planted == QLatin1String("link")) {
        QVERIFY(QDir(out.path()).mkdir(QStringLiteral("Videos")));
        // The link points at a separate temporary folder so the test can check afterwards that
        // nothing was written through it.
        QVERIFY(QFile::link(elsewhere.path(), mirror));
    } else if (planted.startsWith(QLatin1String("closed "))) {
        // Root may write into any folder, so it gets a read-only file system there instead.
        closed = out.filePath(planted.section(QLatin1Char(' '), 1));
        QVERIFY(QDir().mkpath(closed));
        if (::geteuid() == 0) {
            // A read-only tmpfs mounted on the folder makes writes fail with EROFS even for root;
            // if the mount fails, the row is skipped.
            readOnly = std::make_unique<SmallTmpfs>(closed, "size=64k", MS_RDONLY);
            if (!readOnly->error().isEmpty())
                QSKIP(qPrintable(readOnly->error()));
            cause = ResultFiles::errnoText(EROFS);
        } else {
            // The owner may read and enter but not write, so creating a file there fails with
            // EACCES.
            QVERIFY(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            cause = ResultFiles::errnoText(EACCES);
        }
    } else if (planted == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(mp4));
    } else {
        // A named pipe takes the MP4's path; its row runs without --keep-folders, so it sits
        // directly in the output folder.
        QCOMPARE(::mkfifo(QFile::encodeName(mp4).constData(), 0600), 0);
    }
    const QStringList arguments = keepFolders
        ? QStringList{QStringLiteral("-o"), out.path(), QStringLiteral("--keep-folders"), tree.path(QStringLiteral("Videos"))}
        : QStringList{QStringLiteral("-o"), out.path(), source};
    // Example: for the closed output folder as a normal user, %1 becomes the output path and %2
    // the system's text for EACCES.
    const QString reason = QString(detail).replace(QStringLiteral("%1"), out.path()).replace(QStringLiteral("%2"), cause);

    // Both runs meet the same planted obstacle, and each must report the source failed with the
    // same detail.
    const Result plan = m_runs.run(QStringList{QStringLiteral("-n")} + arguments);
    const Result done = m_runs.run(arguments);
    for (const Result& result : {plan, done}) {
        QCOMPARE(result.status, 1);
        QCOMPARE(result.lines.value(source).status, QStringLiteral("failed"));
        QCOMPARE(result.lines.value(source).detail, reason);
    }
    QCOMPARE(FolderListing::Contents(elsewhere.path()), QStringList());
    // The read-only file system is released first, then write permission is given back so the
    // temporary folders can be removed.
    readOnly.reset();
    if (!closed.isEmpty())
        QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestDryRun::dryRunLeavesEveryFolderAsItWas()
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
    QVERIFY(QFile::copy(m_runs.clip(), a) && QFile::copy(m_runs.clip(), b));
    // An older MP4 the run would replace, and what a killed run left, which the run would remove.
    const QString mirror = out.filePath(QStringLiteral("Videos/cardA"));
    QVERIFY(QDir().mkpath(mirror));
    // An owner tag for a process id that is gone, so the part file below looks like what a killed
    // run left.
    const QString gone = ResultFiles::ownerTag(ResultFiles::goneProcessId());
    ResultFiles::writeFile(mirror + QStringLiteral("/MVI_0001.mp4"), "older mp4");
    // The part file is hidden and named from the MP4's name, the gone owner's tag, a random suffix
    // and the part extension.
    ResultFiles::writeFile(mirror + QStringLiteral("/.MVI_0001.mp4.") + gone + QStringLiteral("-abcd1234.clipwend-part"), "left");
    // A stamped listing of the output folder, compared after each dry run to show that the older
    // MP4 and the part file were left alone.
    const QStringList before = FolderListing::stamped(out.path());
    const QStringList arguments{QStringLiteral("-n"), QStringLiteral("-o"), out.path(), QStringLiteral("--keep-folders"),
                                tree.path(QStringLiteral("Videos"))};

    const Result fresh = m_runs.run(arguments, QStringLiteral("/usr/bin/ffmpeg"), {}, {}, variables);
    // Status 0: both sources are real clips, and neither the older MP4 nor the leftover part file
    // stops the plan.
    QCOMPARE(fresh.status, 0);
    QCOMPARE(fresh.lines.value(a).status, QStringLiteral("planned"));
    QCOMPARE(fresh.lines.value(a).output, mirror + QStringLiteral("/MVI_0001.mp4"));
    QCOMPARE(fresh.lines.value(b).status, QStringLiteral("planned"));
    QCOMPARE(fresh.lines.value(b).output, out.filePath(QStringLiteral("Videos/cardB/MVI_0002.mp4")));
    // The dry run made no work folder, neither in the runtime folder nor in the TEMP fallback.
    QCOMPARE(FolderListing::Contents(runtime.path()), QStringList());
    QCOMPARE(FolderListing::Contents(temp.path()), QStringList());
    QCOMPARE(FolderListing::stamped(out.path()), before);

    // A work folder that is there keeps what a gone process left in it, which a run would sweep.
    const QString work = runtime.filePath(QStringLiteral("clipwend-") + QString::number(::getuid()));
    QVERIFY(QDir().mkdir(work));
    // Owner-only permissions on the work folder.
    QVERIFY(QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString stale = QStringLiteral("probe-") + gone + QStringLiteral("-abcd1234.txt");
    ResultFiles::writeFile(QDir(work).filePath(stale), "left behind\n");
    // Stamped before the run, so both the work folder and the stale file must come out untouched.
    const QStringList workBefore = FolderListing::stamped(runtime.path());
    const Result existing = m_runs.run(arguments, QStringLiteral("/usr/bin/ffmpeg"), {}, {}, variables);
    QCOMPARE(existing.status, 0);
    QCOMPARE(existing.lines.value(a).status, QStringLiteral("planned"));
    QCOMPARE(FolderListing::stamped(runtime.path()), workBefore);
    QCOMPARE(FolderListing::Contents(temp.path()), QStringList());
    QCOMPARE(FolderListing::stamped(out.path()), before);
}

void TestDryRun::anotherUsersMp4InASharedFolderIsNotPlanned()
{
    // A folder like /tmp, open to all, where each may replace only their own files: an MP4 of
    // another user there cannot be replaced, and the plan must say so as the run does.
    if (::geteuid() != 0)
        QSKIP("making another user's MP4 takes root");
    // Root may replace anyone's file by CAP_FOWNER; the programs started from now on lack it.
    if (::prctl(PR_CAPBSET_DROP, CAP_FOWNER, 0, 0, 0) != 0)
        QSKIP("CAP_FOWNER cannot be given up here");
    QTemporaryDir shared;
    const QByteArray folder = QFile::encodeName(shared.path());
    // Two owners that differ from each other and from root, so the running user owns neither the
    // folder nor the MP4.
    const uid_t folderOwner = 1;
    const uid_t mp4Owner = 65534;
    QCOMPARE(::chown(folder.constData(), folderOwner, gid_t(-1)), 0);
    // World-writable with the sticky bit: in such a folder a file may be replaced only by its
    // owner, the folder's owner or a process with CAP_FOWNER.
    QCOMPARE(::chmod(folder.constData(), 01777), 0);
    const QString mp4 = shared.filePath(QStringLiteral("clip.mp4"));
    ResultFiles::writeFile(mp4, "their mp4");
    QCOMPARE(::chown(QFile::encodeName(mp4).constData(), mp4Owner, gid_t(-1)), 0);
    QTemporaryDir in;
    const QString source = in.filePath(QStringLiteral("clip.avi"));
    QVERIFY(QFile::copy(m_runs.clip(), source));
    const QStringList arguments{QStringLiteral("-o"), shared.path(), source};

    // The plan and the run face the same file, and both must refuse it with the same detail.
    const Result plan = m_runs.run(QStringList{QStringLiteral("-n")} + arguments);
    const Result done = m_runs.run(arguments);
    for (const Result& result : {plan, done}) {
        QCOMPARE(result.status, 1);
        QCOMPARE(result.lines.value(source).status, QStringLiteral("failed"));
        QCOMPARE(result.lines.value(source).detail,
                 mp4 + QStringLiteral(" belongs to another user, and its folder lets only the owner replace it."));
    }
    // The folder still holds only the other user's MP4 with its content unchanged, so neither run
    // replaced it or left a part file.
    QCOMPARE(FolderListing::Contents(shared.path()), QStringList{QStringLiteral("clip.mp4")});
    QFile theirs(mp4);
    QVERIFY(theirs.open(QIODevice::ReadOnly));
    QCOMPARE(theirs.readAll(), QByteArray("their mp4"));
}

QTEST_GUILESS_MAIN(TestDryRun)
#include "test_dryrun.moc"
