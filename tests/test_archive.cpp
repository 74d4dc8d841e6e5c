/*
 * Runs the built program on sources made on disk and checks what it reports and writes. Each call
 * to m_runs.run takes the arguments and, optionally, a converter path, bytes for standard input
 * and a working folder. It returns the exit status, per-source lines keyed by source path (status,
 * output, detail) and the error text. Most sources are copies of the one clip made in
 * initTestCase; two tests instead write instructions for the fake converter. Results are also
 * checked against the files left on disk, through contents and Mp4Check.
 */
#include "ConvertRun.h"
#include "FolderListing.h"
#include "TempTree.h"
#include "VideoFixtures.h"
#include "convert/Mp4Check.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

// `clipwend --convert` on an archive: runs that resume, mirrored folders, lists of files, the
// sources a run takes. The built program with the real converter on small clips the test makes.
class TestArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void skipExisting_data();
    void skipExisting();
    void keepFoldersMirrorsEachNamedFolder();
    void keepFoldersNeverFollowsALink();
    void nulSeparatedListFromStandardInput();
    void emptyOperandIsAMissingFile();
    void aFolderNamedTwiceIsConvertedOnce();
    void aMirroredFolderWithoutAnMp4GoesAgain();
    void aBitrateWithoutTargetIsQuotedAsRead();

private:
    using Result = ConvertRun::Result;
    // Lists entries below a folder as relative paths, folders included, in byte order. For
    // example, "MVI_0001 (2).mp4" comes before "MVI_0001.mp4" because a space (0x20) is below '.'
    // (0x2E).
    static QStringList contents(const QString& folder) { return FolderListing::Contents(folder); }

    // Shared by every test, so the clip made once in initTestCase is reused.
    ConvertRun::Session m_runs;
};

// Most tests copy or name this clip, so making it must succeed before any of them runs.
void TestArchive::initTestCase() { QVERIFY(m_runs.makeClip()); }

void TestArchive::skipExisting_data()
{
    QTest::addColumn<QString>("change"); // what happens to the second card's MP4 between the runs
    QTest::addColumn<QString>("second"); // the second card's status in the run again

    QTest::newRow("all done") << "nothing"
                              << "skipped";
    QTest::newRow("an MP4 cut short") << "cut"
                                      << "converted";
    // "older 3600" puts the MP4 an hour behind its source, which counts as stale. "older 1" puts
    // it one second behind, within a FAT time stamp's two-second steps, so it still counts as
    // done.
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
    // Both cards hold a clip named MVI_0001.AVI, so one output takes the " (2)" name; the test
    // expects that name for cardB's clip in both runs.
    cards.make({QStringLiteral("cardA/"), QStringLiteral("cardB/")});
    const QString first = cards.path(QStringLiteral("cardA/MVI_0001.AVI"));
    const QString other = cards.path(QStringLiteral("cardB/MVI_0001.AVI"));
    QVERIFY(QFile::copy(m_runs.clip(), first) && QFile::copy(m_runs.clip(), other));
    const QStringList arguments{QStringLiteral("--skip-existing"), QStringLiteral("-j2"), QStringLiteral("-o"), out.path(),
                                cards.root()};
    QCOMPARE(m_runs.run(arguments).status, 0);
    const QString firstMp4 = out.filePath(QStringLiteral("MVI_0001.mp4"));
    const QString otherMp4 = out.filePath(QStringLiteral("MVI_0001 (2).mp4"));
    QVERIFY(Mp4Check::isCompleteMp4(otherMp4));

    const QByteArray nativeOther = QFile::encodeName(otherMp4);
    // Only the second card's MP4 is touched, so the first is skipped on every row. "cut" halves
    // its size, so it is no longer a complete MP4.
    if (change == QLatin1String("cut"))
        QCOMPARE(::truncate(nativeOther.constData(), QFileInfo(otherMp4).size() / 2), 0);
    else if (change == QLatin1String("gone"))
        QVERIFY(QFile::remove(otherMp4));
    else if (change.startsWith(QLatin1String("older "))) {
        // Reads the seconds after "older " (3600 or 1) and sets both the access and modification
        // times of the MP4 that many seconds before the source's.
        const time_t source = QFileInfo(other).lastModified().toSecsSinceEpoch();
        const time_t past = source - change.section(QLatin1Char(' '), 1).toLongLong();
        const utimbuf times{past, past};
        QCOMPARE(::utime(nativeOther.constData(), &times), 0);
    }
    // With nothing left to do the run again needs no converter at all: one that is not there
    // proves that no source was probed.
    const Result again = m_runs.run(
        arguments, second == QLatin1String("skipped") ? m_runs.path(QStringLiteral("none")) : QStringLiteral("/usr/bin/ffmpeg"));
    QCOMPARE(again.status, 0);
    QCOMPARE(again.lines.value(first).status, QStringLiteral("skipped"));
    QCOMPARE(again.lines.value(first).output, firstMp4);
    QCOMPARE(again.lines.value(other).status, second);
    QCOMPARE(again.lines.value(other).output, otherMp4);
    QVERIFY(Mp4Check::isCompleteMp4(otherMp4));
    // The leading space keeps " 2 skipped," from matching inside a longer count.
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
        QVERIFY(QFile::copy(m_runs.clip(), source));
    ::umask(022);
    // One named folder ends in a slash and one does not; both mirror as "Videos", after their last
    // name.
    const Result result = m_runs.run({QStringLiteral("-o"), out.path(), QStringLiteral("--keep-folders"),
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
    QVERIFY(QFile::copy(m_runs.clip(), source));
    QVERIFY(QDir(out.path()).mkdir(QStringLiteral("Videos")));
    // A symbolic link stands where the mirror of Videos/cardA would go and points at the elsewhere
    // folder.
    QVERIFY(QFile::link(elsewhere.path(), out.filePath(QStringLiteral("Videos/cardA"))));
    const Result result =
        m_runs.run({QStringLiteral("-o"), out.path(), QStringLiteral("--keep-folders"), tree.path(QStringLiteral("Videos"))});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.lines.value(source).status, QStringLiteral("failed"));
    QCOMPARE(result.lines.value(source).detail,
             QStringLiteral("The folder ") + out.filePath(QStringLiteral("Videos/cardA"))
                 + QStringLiteral(" is a symbolic link, which is not followed."));
    QCOMPARE(contents(elsewhere.path()), QStringList());
}

void TestArchive::nulSeparatedListFromStandardInput()
{
    // As `find -print0` writes it: relative names from the current folder, one with a line end.
    TempTree tree;
    QTemporaryDir out;
    tree.make({QStringLiteral("sub/")});
    const QString odd = tree.path(QStringLiteral("sub/two\nlines.avi"));
    const QString plain = tree.path(QStringLiteral("plain.avi"));
    QVERIFY(QFile::copy(m_runs.clip(), odd) && QFile::copy(m_runs.clip(), plain));
    // The source list is NUL-separated on standard input ("-0" with "--files-from -"), and its
    // relative names resolve against the working folder, tree.root().
    const Result result = m_runs.run(
        {QStringLiteral("-o"), out.path(), QStringLiteral("-0"), QStringLiteral("--files-from"), QStringLiteral("-")},
        QStringLiteral("/usr/bin/ffmpeg"), QByteArray("./sub/two\nlines.avi") + '\0' + "plain.avi" + '\0', tree.root());
    QCOMPARE(result.status, 0);
    // The report's key spells the line end as a backslash and 'n', while the MP4 written keeps the
    // real line end in its name.
    QCOMPARE(result.lines.keys(), (QStringList{plain, tree.path(QStringLiteral("sub/two\\nlines.avi"))}));
    QCOMPARE(result.lines.value(plain).output, out.filePath(QStringLiteral("plain.mp4")));
    QVERIFY(Mp4Check::isCompleteMp4(out.filePath(QStringLiteral("two\nlines.mp4"))));
}

void TestArchive::emptyOperandIsAMissingFile()
{
    QTemporaryDir out;
    // The empty operand is reported unreadable with the no-such-file text. The real clip after it
    // is still converted, and the exit status is 1.
    const Result result = m_runs.run({QStringLiteral("-o"), out.path(), QString(), m_runs.clip()});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.lines.value(QString()).status, QStringLiteral("unreadable"));
    QCOMPARE(result.lines.value(QString()).detail, QStringLiteral("No such file or directory"));
    QCOMPARE(result.lines.value(m_runs.clip()).status, QStringLiteral("converted"));
}

void TestArchive::aFolderNamedTwiceIsConvertedOnce()
{
    TempTree tree;
    QTemporaryDir out;
    tree.make({QStringLiteral("Videos/")});
    const QString source = tree.path(QStringLiteral("Videos/clip.avi"));
    QVERIFY(QFile::copy(m_runs.clip(), source));
    // Three operands reach the same file: the folder by name, the folder as "./Videos/", and the
    // file itself. A single key and a single clip.mp4 without " (2)" show it is converted once.
    const Result result =
        m_runs.run({QStringLiteral("-o"), out.path(), QStringLiteral("Videos"), QStringLiteral("./Videos/"), source},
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
    // No clip is copied here: the source holds only the instructions written for the fake
    // converter, a one-second report at 600 kb/s and an encode exit status of 1.
    VideoFixtures::writeInstructions(
        source,
        {QStringLiteral("report=  Duration: 00:00:01.00, start: 0.000000, bitrate: 600 kb/s"), QStringLiteral("encode-exit=1")});
    // A folder made before the run belongs to the output folder and must outlast the failed
    // source, while the mirrored Videos/cardA is gone.
    QVERIFY(QDir(out.path()).mkdir(QStringLiteral("kept")));
    const Result result =
        m_runs.run({QStringLiteral("-o"), out.path(), QStringLiteral("--keep-folders"), tree.path(QStringLiteral("Videos"))},
                   VideoFixtures::fakeConverter());
    QCOMPARE(result.lines.value(source).status, QStringLiteral("failed"));
    QCOMPARE(contents(out.path()), QStringList{QStringLiteral("kept")});
}

void TestArchive::aBitrateWithoutTargetIsQuotedAsRead()
{
    QTemporaryDir out;
    // The source holds only a report whose bitrate is 0, which the run turns into an unreadable
    // source whose detail quotes that bitrate as read.
    const QString source = m_runs.path(QStringLiteral("zero.avi"));
    VideoFixtures::writeInstructions(source,
                                     {QStringLiteral("report=  Duration: 00:00:01.00, start: 0.000000, bitrate: 0 kb/s")});
    const Result result = m_runs.run({QStringLiteral("-o"), out.path(), source}, VideoFixtures::fakeConverter());
    QCOMPARE(result.lines.value(source).status, QStringLiteral("unreadable"));
    QCOMPARE(result.lines.value(source).detail, QStringLiteral("Its bitrate \"0\" gives no target at this quality."));
}

QTEST_GUILESS_MAIN(TestArchive)
#include "test_archive.moc"
