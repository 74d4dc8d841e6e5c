#include "ResultFiles.h"
#include "SmallTmpfs.h"
#include "cli/OutputLayout.h"
#include "common/Paths.h"
#include "common/UniqueFd.h"
#include "convert/ReportFile.h"
#include "convert/TemporaryOutput.h"
#include "convert/WorkFolder.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ResultFiles;

namespace {

// The maker's part of names made by the process pid on another machine.
QString otherHostTag(pid_t pid) { return QStringLiteral("elsewhere-") + QString::number(pid); }

// A live run whose pid we cannot see (another PID namespace, or a machine whose name reduces to
// ours): another process that holds the file locked, as such a run does, until this one goes.
class HeldByAnotherProcess {
public:
    explicit HeldByAnotherProcess(const QString& path)
    {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_holder = ::fork();
        if (m_holder == 0) {
            const int fd = ::open(Paths::nativePath(path).constData(), O_RDWR | O_CLOEXEC);
            char byte = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            ::close(release[1]);
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(release[0], &byte, 1); // until the end of the test: all writers closed
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release.reset(release[1]);
        char byte = 0;
        m_holding = m_holder > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 'y';
        ::close(ready[0]);
    }
    ~HeldByAnotherProcess()
    {
        m_release.reset();
        int status = 0;
        if (m_holder > 0)
            ::waitpid(m_holder, &status, 0);
    }
    bool holding() const { return m_holding; }

private:
    pid_t m_holder = -1;
    UniqueFd m_release;
    bool m_holding = false;
};

// Whether some open file other than our own holds path locked: a sweeper could not take it.
bool isHeld(const QString& path)
{
    const UniqueFd file(::open(Paths::nativePath(path).constData(), O_RDONLY | O_CLOEXEC));
    return file.isOpen() && ::flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

} // namespace

// Where a result waits until it is complete: a hidden temporary file beside its final name that
// replaces an older result only when complete, in the folder that was made even when a link takes
// its name, a read-only folder named as the cause, and what gone processes left behind removed
// but never a file a live run holds.
class TestTemporaryOutput : public QObject, private Folders {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void temporaryOutput_data();
    void temporaryOutput();
    void temporaryNameIsHiddenAndFits();
    void mirroredFolderSwappedForALink();
    void readOnlyOutputFolder();
    void leftoversOfGoneProcessesAreRemoved_data();
    void leftoversOfGoneProcessesAreRemoved();
    void filesInUseAreHeld();
};

void TestTemporaryOutput::initTestCase() { prepare(); }

void TestTemporaryOutput::temporaryOutput_data()
{
    QTest::addColumn<QByteArray>("older"); // empty: no older file
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<bool>("publish");
    QTest::addColumn<QString>("failure"); // empty: published

    const QByteArray complete = kFtyp + box("mdat", 64) + box("moov", 32);
    QTest::newRow("complete replaces the older file") << QByteArray("older mp4") << complete << true << QString();
    QTest::newRow("complete, no older file") << QByteArray() << complete << true << QString();
    QTest::newRow("incomplete keeps the older file")
        << QByteArray("older mp4") << complete.chopped(1) << true << QStringLiteral(" is not a complete MP4 file.");
    QTest::newRow("empty keeps the older file")
        << QByteArray("older mp4") << QByteArray() << true << QStringLiteral(" is not a complete MP4 file.");
    QTest::newRow("empty, no older file") << QByteArray() << QByteArray() << true
                                          << QStringLiteral(" is not a complete MP4 file.");
    QTest::newRow("never published") << QByteArray("older mp4") << complete << false << QString();
}

void TestTemporaryOutput::temporaryOutput()
{
    QFETCH(QByteArray, older);
    QFETCH(QByteArray, written);
    QFETCH(bool, publish);
    QFETCH(QString, failure);

    QTemporaryDir folder;
    const QString finalPath = folder.filePath(QStringLiteral("clip.mp4"));
    if (!older.isEmpty())
        writeFile(finalPath, older);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    {
        Expected<TemporaryOutput> output = TemporaryOutput::create(finalPath);
        QVERIFY(output);
        struct stat info {};
        QCOMPARE(::stat(Paths::nativePath(output->path()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0666 & ~mask);
        // As the converter does: through the descriptor it is handed, opened anew and truncated.
        writeFile(QStringLiteral("/dev/fd/") + QString::number(output->descriptor()), written);
        if (publish) {
            const Expected<void> published = output->publish();
            if (published) {
                QVERIFY2(failure.isEmpty(), "published an unusable file");
            } else {
                const QString caught = published.failure().description();
                QVERIFY2(!failure.isEmpty(), qPrintable(caught));
                QVERIFY2(caught.endsWith(failure), qPrintable(caught));
            }
        }
    }
    const bool published = publish && failure.isEmpty();
    QCOMPARE(readFile(finalPath), published ? written : older);
    QCOMPARE(entriesOf(folder.path()), published || !older.isEmpty() ? QStringList{QStringLiteral("clip.mp4")} : QStringList());
}

void TestTemporaryOutput::temporaryNameIsHiddenAndFits()
{
    QTemporaryDir folder;
    const QString longName = QString(240, QLatin1Char('n')) + QStringLiteral(".mp4");
    const Expected<TemporaryOutput> output = TemporaryOutput::create(folder.filePath(longName));
    QVERIFY(output);
    const QString name = QFileInfo(output->path()).fileName();
    QVERIFY(name.startsWith(QLatin1Char('.')));
    QVERIFY(name.endsWith(QStringLiteral(".clipwend-part")));
    QVERIFY2(name.contains(QLatin1Char('.') + ownerTag(::getpid()) + QLatin1Char('-')), qPrintable(name));
    QVERIFY(Paths::nativePath(name).size() <= NAME_MAX);
    QCOMPARE(QFileInfo(output->path()).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());

    const Expected<TemporaryOutput> second = TemporaryOutput::create(folder.filePath(QStringLiteral("clip.mp4")));
    QVERIFY(second);
    QVERIFY(QFileInfo(second->path()).fileName().startsWith(QStringLiteral(".clip.mp4.")));
}

void TestTemporaryOutput::mirroredFolderSwappedForALink()
{
    // Another user of a shared output folder renames a mirrored folder away after it was made and
    // puts a link to somewhere else in its place: the result still goes into the folder made.
    QTemporaryDir out;
    QTemporaryDir elsewhere;
    Expected<UniqueFd> made = OutputLayout::makeSubfolders(out.path(), QStringLiteral("Videos/cardA"));
    QVERIFY(made && made->isOpen());
    QVERIFY(QDir(out.path()).rename(QStringLiteral("Videos/cardA"), QStringLiteral("Videos/moved")));
    QVERIFY(QFile::link(elsewhere.path(), out.filePath(QStringLiteral("Videos/cardA"))));
    {
        Expected<TemporaryOutput> output =
            TemporaryOutput::create(out.filePath(QStringLiteral("Videos/cardA/clip.mp4")), std::move(*made));
        QVERIFY(output);
        writeFile(QStringLiteral("/dev/fd/") + QString::number(output->descriptor()), kFtyp + box("mdat", 64) + box("moov", 32));
        QVERIFY(output->publish());
    }
    QCOMPARE(entriesOf(elsewhere.path()), QStringList());
    QCOMPARE(entriesOf(out.filePath(QStringLiteral("Videos/moved"))), QStringList{QStringLiteral("clip.mp4")});
}

void TestTemporaryOutput::readOnlyOutputFolder()
{
    // Root may write into any folder, so it gets a read-only file system instead of a closed folder
    // (the suite reruns this case as an unprivileged user for "Permission denied").
    QTemporaryDir folder;
    std::unique_ptr<SmallTmpfs> readOnly;
    int expected = EACCES;
    if (::geteuid() == 0) {
        readOnly = std::make_unique<SmallTmpfs>(folder.path(), "size=64k", MS_RDONLY);
        if (!readOnly->error().isEmpty())
            QSKIP(qPrintable(QStringLiteral("Read-only output folder not tried: ") + readOnly->error()));
        expected = EROFS;
    } else {
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    {
        const Expected<TemporaryOutput> output = TemporaryOutput::create(folder.filePath(QStringLiteral("clip.mp4")));
        QVERIFY2(!output, "a temporary output was created in a read-only folder");
        const QString description = output.failure().description();
        QVERIFY2(description.endsWith(QStringLiteral(": ") + errnoText(expected)), qPrintable(description));
    }
    readOnly.reset();
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(entriesOf(folder.path()), QStringList());
}

void TestTemporaryOutput::leftoversOfGoneProcessesAreRemoved_data()
{
    QTest::addColumn<bool>("workFolder"); // else an output folder
    QTest::addColumn<QString>("pattern"); // "%1": the maker's part of the name
    QTest::newRow("temporary outputs") << false << QStringLiteral(".clip.mp4.%1-abcd1234.clipwend-part");
    QTest::newRow("reports") << true << QStringLiteral("encode-%1-abcd1234.txt");
}

void TestTemporaryOutput::leftoversOfGoneProcessesAreRemoved()
{
    QFETCH(bool, workFolder);
    QFETCH(QString, pattern);

    // What a run killed by SIGKILL or a power cut left, beside what is not for us to remove.
    QTemporaryDir base;
    const QString folder = workFolder ? base.filePath(QStringLiteral("clipwend-") + QString::number(::getuid())) : base.path();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const pid_t gone = goneProcessId();
    const QString dead = pattern.arg(ownerTag(gone));
    const QString alive = pattern.arg(ownerTag(::getpid()));
    const QString otherMachine = pattern.arg(otherHostTag(gone));
    const QString link = QString(pattern).replace(QStringLiteral("abcd1234"), QStringLiteral("link1234")).arg(ownerTag(gone));
    const QString foreign = QString(pattern).replace(QStringLiteral("abcd1234"), QStringLiteral("user1234")).arg(ownerTag(gone));
    const QString held = QString(pattern).replace(QStringLiteral("abcd1234"), QStringLiteral("held1234")).arg(ownerTag(gone));
    const QString target = path(QStringLiteral("linked.txt"));
    writeFile(target, "not ours to remove\n");
    for (const QString& name : {dead, alive, otherMachine, foreign, held})
        writeFile(QDir(folder).filePath(name), "left behind\n");
    const HeldByAnotherProcess liveRun(QDir(folder).filePath(held));
    QVERIFY(liveRun.holding());
    QVERIFY(QFile::link(target, QDir(folder).filePath(link)));
    const bool asRoot = ::geteuid() == 0;
    if (asRoot)
        QVERIFY(::chown(Paths::nativePath(QDir(folder).filePath(foreign)).constData(), 65534, 65534) == 0);

    if (workFolder) {
        const QByteArray saved = qgetenv("TEMP");
        qputenv("TEMP", Paths::nativePath(base.path()));
        const Expected<QString> prepared = WorkFolder::prepare();
        QVERIFY(prepared);
        QCOMPARE(*prepared, folder);
        qputenv("TEMP", saved);
    } else {
        const Expected<TemporaryOutput> output = TemporaryOutput::create(QDir(folder).filePath(QStringLiteral("clip.mp4")));
        QVERIFY(output);
        QVERIFY(QFileInfo::exists(output->path()));
    }

    // Only the gone process's own regular file went, as nothing held it; another user's counts as
    // ours without root.
    QStringList kept{alive, otherMachine, link, held};
    if (asRoot)
        kept << foreign;
    kept.sort();
    QCOMPARE(entriesOf(folder), kept);
    QCOMPARE(readFile(target), QByteArray("not ours to remove\n"));
}

void TestTemporaryOutput::filesInUseAreHeld()
{
    // Held from their creation until they are removed, by a run that lives...
    QTemporaryDir folder;
    {
        const Expected<TemporaryOutput> output = TemporaryOutput::create(folder.filePath(QStringLiteral("clip.mp4")));
        const Expected<ReportFile> report = ReportFile::create(folder.path(), QStringLiteral("encode"));
        QVERIFY(output && report);
        QVERIFY(isHeld(output->path()));
        QVERIFY(isHeld(report->path()));
    }
    QCOMPARE(entriesOf(folder.path()), QStringList());

    // ...and let go by one killed with SIGKILL, whose file the next run removes (in a folder of
    // its own: this process has looked through the first one already).
    QTemporaryDir killedRunsFolder;
    int named[2];
    QCOMPARE(::pipe(named), 0);
    const pid_t killed = ::fork();
    if (killed == 0) {
        if (const Expected<TemporaryOutput> output =
                TemporaryOutput::create(killedRunsFolder.filePath(QStringLiteral("clip.mp4")))) {
            const QByteArray path = Paths::nativePath(output->path());
            (void)!::write(named[1], path.constData(), size_t(path.size()));
            ::raise(SIGKILL);
        }
        ::_exit(1);
    }
    ::close(named[1]);
    QByteArray leftover(PATH_MAX, '\0');
    const ssize_t length = ::read(named[0], leftover.data(), size_t(leftover.size()));
    ::close(named[0]);
    int status = 0;
    QCOMPARE(::waitpid(killed, &status, 0), killed);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    QVERIFY(length > 0);
    leftover.truncate(length);
    QVERIFY(QFileInfo::exists(QFile::decodeName(leftover)));
    QVERIFY(!isHeld(QFile::decodeName(leftover)));
    const Expected<TemporaryOutput> next = TemporaryOutput::create(killedRunsFolder.filePath(QStringLiteral("clip.mp4")));
    QVERIFY(next);
    QCOMPARE(entriesOf(killedRunsFolder.path()), QStringList{QFileInfo(next->path()).fileName()});
}

QTEST_GUILESS_MAIN(TestTemporaryOutput)
#include "test_temporaryoutput.moc"
