#include "ConvertRun.h"
#include "SmallTmpfs.h"
#include "convert/ConverterReport.h"
#include "convert/FullFileSystems.h"
#include "convert/Mp4Check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

// A full disk met once: the converter's words for it, the file system an MP4 goes to, the sources
// held for the user's answer, and the command line on a real full tmpfs, finished afterwards by
// the README's "failed ones again".
class TestFullDisk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullDiskInTheReport_data();
    void fullDiskInTheReport();
    void fileSystemOfAFolderNotMadeYet();
    void heldUntilAnswered_data();
    void heldUntilAnswered();
    void commandLineMeetsAFullDiskOnce_data();
    void commandLineMeetsAFullDiskOnce();
};

void TestFullDisk::fullDiskInTheReport_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("full");
    QTest::newRow("trailer, exit 0") << QByteArray("[error] Error writing trailer of /dev/fd/4: No space left on device\n"
                                                   "[error] Error closing file /dev/fd/4: No space left on device\n")
                                     << true;
    QTest::newRow("muxer, quota") << QByteArray("[mp4 @ 0x5576] [error] av_interleaved_write_frame(): Disk quota exceeded\n")
                                  << true;
    QTest::newRow("fatal") << QByteArray("[fatal] Could not write header: No space left on device\n") << true;
    QTest::newRow("other error") << QByteArray("[error] Error while decoding stream #0:0: Invalid data found\n") << false;
    // Only the converter's own error lines count, never a name it repeats in passing.
    QTest::newRow("a name at info level") << QByteArray("[info] Input #0, avi, from '/v/x: No space left on device'\n"
                                                        "[info] Input #0: No space left on device\n")
                                          << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestFullDisk::fullDiskInTheReport()
{
    QFETCH(QByteArray, tail);
    QFETCH(bool, full);
    QCOMPARE(ConverterReport::reportsFullDisk(tail), full);
}

void TestFullDisk::fileSystemOfAFolderNotMadeYet()
{
    QTemporaryDir base;
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(base.path()).constData(), &info), 0);
    FullFileSystems full(true);
    // Mirrored folders are made only as their first MP4 is written: the nearest folder that
    // exists stands for them.
    QCOMPARE(full.deviceOf(base.filePath(QStringLiteral("a/b/c.mp4"))).value_or(0), info.st_dev);
    QVERIFY(full.deviceOf(QStringLiteral("relative.mp4")).has_value());

    QVERIFY(QDir(base.path()).mkdir(QStringLiteral("mounted")));
    const SmallTmpfs disk(base.filePath(QStringLiteral("mounted")), "size=64k");
    if (!disk.error().isEmpty())
        QSKIP(qPrintable(QStringLiteral("Second file system not tried: ") + disk.error()));
    FullFileSystems fresh(true);
    const std::optional<dev_t> other = fresh.deviceOf(base.filePath(QStringLiteral("mounted/x/y.mp4")));
    QVERIFY(other.has_value());
    QVERIFY(*other != info.st_dev);
}

namespace {

enum class Answer { Retry, GiveUp, Stop };

SourceResult failedFull(const QString& source)
{
    SourceResult result;
    result.source = source;
    result.reason = QStringLiteral("The converter did not complete the MP4 file: No space left on device");
    result.fileSystemFull = true;
    return result;
}

} // namespace

Q_DECLARE_METATYPE(Answer)

void TestFullDisk::heldUntilAnswered_data()
{
    QTest::addColumn<Answer>("answer");
    // What each held source is handed back with: its index and the reason it ends with, or
    // "again" when it is converted again.
    QTest::addColumn<QStringList>("handedBack");
    const QString failed = failedFull({}).reason;
    const QString notStarted = FullFileSystems::notStartedReason(QStringLiteral("/full/MP4/b.mp4"));
    QTest::newRow("retry: all converted again")
        << Answer::Retry << QStringList{QStringLiteral("0 again"), QStringLiteral("1 again"), QStringLiteral("2 again")};
    QTest::newRow("stop: none converted") << Answer::GiveUp
                                          << QStringList{QStringLiteral("0 ") + failed, QStringLiteral("1 ") + notStarted,
                                                         QStringLiteral("2 ") + failed};
    // A stop of the whole run ends those not started as it ends any source: they start nothing.
    QTest::newRow("the run stopped") << Answer::Stop
                                     << QStringList{QStringLiteral("0 ") + failed, QStringLiteral("1 again"),
                                                    QStringLiteral("2 ") + failed};
}

void TestFullDisk::heldUntilAnswered()
{
    QFETCH(Answer, answer);
    QFETCH(QStringList, handedBack);
    const dev_t disk = 1;
    const dev_t other = 2;
    FullFileSystems full(true);
    QStringList asked;
    const auto ask = [&](dev_t, const QString& folder) { asked << folder; };

    QCOMPARE(full.admit(0, disk, QStringLiteral("a.avi"), QStringLiteral("/full/MP4/a.mp4")), FullFileSystems::Admission::Start);
    QVERIFY(full.failedFull(0, disk, 0, QStringLiteral("/full/MP4/a.mp4"), failedFull(QStringLiteral("a.avi")), ask));
    QCOMPARE(full.admit(1, disk, QStringLiteral("b.avi"), QStringLiteral("/full/MP4/b.mp4")), FullFileSystems::Admission::Held);
    // Started before the first failure was known, and failed for the same cause: one question.
    QVERIFY(full.failedFull(2, disk, 0, QStringLiteral("/full/MP4/c.mp4"), failedFull(QStringLiteral("c.avi")), ask));
    QCOMPARE(asked, QStringList{QStringLiteral("/full/MP4")});
    QCOMPARE(full.admit(3, other, QStringLiteral("d.avi"), QStringLiteral("/other/d.mp4")), FullFileSystems::Admission::Start);

    // A worker with nothing left to take waits for the answer, then takes what is handed back.
    QStringList taken;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const auto none = []() -> std::optional<int> { return std::nullopt; };
        while (const std::optional<FullFileSystems::Taken> next = full.next(none))
            taken << QString::number(next->index) + QLatin1Char(' ')
                    + (next->result ? next->result->reason : QStringLiteral("again"));
    }));
    worker->start();
    switch (answer) {
    case Answer::Retry: full.retry(disk); break;
    case Answer::GiveUp: full.giveUp(disk); break;
    case Answer::Stop: full.stop(); break;
    }
    QVERIFY(worker->wait(60000));
    QCOMPARE(taken, handedBack);
    const FullFileSystems::Admission later = full.admit(4, disk, QStringLiteral("e.avi"), QStringLiteral("/full/MP4/e.mp4"));
    QCOMPARE(later, answer == Answer::GiveUp ? FullFileSystems::Admission::GivenUp : FullFileSystems::Admission::Start);
    if (answer != Answer::Retry)
        return;
    // Started before the Retry and failed after it: the answer covers it, no second question.
    QVERIFY(full.failedFull(5, disk, 0, QStringLiteral("/full/MP4/f.mp4"), failedFull(QStringLiteral("f.avi")), ask));
    const std::optional<FullFileSystems::Taken> again = full.next([]() -> std::optional<int> { return std::nullopt; });
    QVERIFY(again && again->index == 5 && !again->result);
    QCOMPARE(asked.size(), 1);
    // One started after the Retry that meets a full disk again asks anew.
    int round = 0;
    QCOMPARE(full.admit(6, disk, QStringLiteral("g.avi"), QStringLiteral("/full/MP4/g.mp4"), &round),
             FullFileSystems::Admission::Start);
    QVERIFY(full.failedFull(6, disk, round, QStringLiteral("/full/MP4/g.mp4"), failedFull(QStringLiteral("g.avi")), ask));
    QCOMPARE(asked.size(), 2);
}

namespace {

// Takes every inode of the file system at folder with empty files, so no file can be created
// there though bytes are left; their names.
QStringList takeEveryInode(const QString& folder)
{
    QStringList taken;
    for (int i = 0;; ++i) {
        const QString name = QStringLiteral("filler-%1").arg(i);
        const UniqueFd file(::open(QFile::encodeName(folder + QLatin1Char('/') + name).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!file.isOpen())
            break;
        taken << name;
    }
    return taken;
}

} // namespace

void TestFullDisk::commandLineMeetsAFullDiskOnce_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<bool>("noInodes");
    QTest::newRow("the converter meets it") << QByteArray("size=1m") << false;
    // Our own write meets it first: the temporary file cannot be created.
    QTest::newRow("no room for the temporary file") << QByteArray("size=1m,nr_inodes=16") << true;
}

void TestFullDisk::commandLineMeetsAFullDiskOnce()
{
    QFETCH(QByteArray, options);
    QFETCH(bool, noInodes);
    ConvertRun::Session session;
    QVERIFY(session.makeClip());
    // Three sources whose MP4s go to a full file system, one whose MP4 goes elsewhere.
    const QStringList full{session.path(QStringLiteral("A/a1.avi")), session.path(QStringLiteral("A/a2.avi")),
                           session.path(QStringLiteral("A/a3.avi"))};
    const QString elsewhere = session.path(QStringLiteral("B/b1.avi"));
    QVERIFY(QDir().mkpath(session.path(QStringLiteral("A"))) && QDir().mkpath(session.path(QStringLiteral("B"))));
    for (const QString& source : full + QStringList{elsewhere})
        QVERIFY(QFile::copy(session.clip(), source));
    const QString out = session.path(QStringLiteral("out"));
    const QString fullFolder = out + QStringLiteral("/A");
    QVERIFY(QDir().mkpath(fullFolder));
    const SmallTmpfs disk(fullFolder, options.constData());
    if (!disk.error().isEmpty())
        QSKIP(qPrintable(QStringLiteral("Full disk not tried: ") + disk.error()));
    QStringList fillers{QStringLiteral("filler")};
    if (noInodes)
        fillers = takeEveryInode(fullFolder);
    else
        disk.fillUp();

    const ConvertRun::Result first =
        session.run({QStringLiteral("--output-folder"), out, QStringLiteral("--keep-folders"), QStringLiteral("--jobs"),
                     QStringLiteral("1"), session.path(QStringLiteral("A")), session.path(QStringLiteral("B"))});
    QCOMPARE(first.status, 1);
    QCOMPARE(first.lines.size(), 4);
    QCOMPARE(first.lines.value(elsewhere).status, QStringLiteral("converted"));
    QVERIFY(Mp4Check::isCompleteMp4(out + QStringLiteral("/B/b1.mp4")));
    // The first met the full disk in its converter; no converter started for the others.
    QCOMPARE(first.lines.value(full[0]).status, QStringLiteral("failed"));
    QVERIFY2(first.lines.value(full[0]).detail.contains(QStringLiteral("No space left on device")),
             qPrintable(first.lines.value(full[0]).detail));
    for (const QString& source : {full[1], full[2]}) {
        QCOMPARE(first.lines.value(source).status, QStringLiteral("failed"));
        QCOMPARE(first.lines.value(source).detail, QStringLiteral("Not started: the file system of %1 is full.").arg(fullFolder));
    }
    QStringList left = QDir(fullFolder).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    fillers.sort();
    QCOMPARE(left, fillers);

    // After freeing some space: the failed ones again, as the README's example does it.
    for (const QString& filler : fillers)
        QVERIFY(QFile::remove(fullFolder + QLatin1Char('/') + filler));
    QString report;
    for (const QString& source : full)
        report += QStringLiteral("failed\t") + source + QStringLiteral("\t-\t") + first.lines.value(source).detail + '\n';
    QFile saved(session.path(QStringLiteral("report.tsv")));
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.write(report.toUtf8());
    saved.close();
    const QString example = QStringLiteral("awk -F'\\t' '$1 == \"failed\" { print $2 }' report.tsv |\n"
                                           "  while IFS= read -r name; do printf '%b\\0' \"$name\"; done |\n"
                                           "  \"$CLIPWEND\" --convert --output-folder \"$MP4\" -0 --files-from -");
    const QTemporaryDir config;
    const CommandLineRun::Result again =
        CommandLineRun(session.path(QString()), config.path())
            .set({{QStringLiteral("CLIPWEND"), CommandLineRun::binary()}, {QStringLiteral("MP4"), fullFolder}})
            .inFolder(session.path({}))
            .run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), example});
    QCOMPARE(again.status, 0);
    QCOMPARE(again.lines.size(), 3);
    for (const QString& name : {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")})
        QVERIFY(Mp4Check::isCompleteMp4(fullFolder + QLatin1Char('/') + name + QStringLiteral(".mp4")));
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "test_fulldisk.moc"
