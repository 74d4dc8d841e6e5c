/*
 * Checks how a conversion is set up: the work folder and the converter program. WorkFolder picks a
 * base from XDG_RUNTIME_DIR, TMPDIR, TEMP or /tmp. In that base it prepares a private folder named
 * clipwend-<uid>, or a suffixed one when that name is a link, a file or another user's folder.
 * ConverterLocation takes the converter from CLIPWEND_FFMPEG or from PATH. Each test sets the
 * variables it needs before the call under test, and the tests that act as another user skip
 * unless run as root.
 */
#include "ProbeScene.h"
#include "ScopedVariable.h"
#include "ScriptedDialogs.h"
#include "VideoFixtures.h"
#include "common/Expected.h"
#include "common/Paths.h"
#include "convert/BitrateProbe.h"
#include "convert/ConversionSetup.h"
#include "convert/ConverterLocation.h"
#include "convert/WorkFolder.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Permission bits of the path itself, since lstat does not follow a link. The mask 07777 keeps the
// set-id and sticky bits and drops the file type. The result is -1 when lstat fails, so it can
// never equal an expected mode such as 0700.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(Paths::nativePath(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// What WorkFolder::prepare() gives the user "nobody" (uid and gid 65534): the folder, or
// "failed: " and why. Prepared in a child process that gives up root for good.
QString prepareAsNobody()
{
    // The pipe carries the child's answer back to the parent, because the child's results do not
    // reach the parent's memory.
    int answerPipe[2];
    if (::pipe(answerPipe) != 0)
        return QStringLiteral("failed: no pipe");
    // Forking keeps the change of user in the child, so the test process stays root for the checks
    // that follow.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answerPipe[0]);
        QByteArray answer;
        // The order matters: groups are cleared first, then the gid is set, then the uid, because
        // once setuid has dropped root, setgroups and setgid are no longer permitted.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            answer = "failed: cannot become nobody";
        } else {
            const Expected<QString> folder = WorkFolder::prepare();
            // On success the answer is the folder in native bytes, otherwise "failed: " and the
            // reason. The caller checks only for the expected prefix, so a failure text fails that
            // check.
            answer = folder ? Paths::nativePath(*folder) : "failed: " + folder.failure().description().toUtf8();
        }
        // The child exits with code 0 only when the whole answer went into the pipe in one write.
        const ssize_t written = ::write(answerPipe[1], answer.constData(), size_t(answer.size()));
        ::_exit(written == answer.size() ? 0 : 1);
    }
    ::close(answerPipe[1]);
    QByteArray answer;
    char buffer[4096];
    // Reads until end of file, which arrives only once the child's write end is closed. The
    // parent's own write end was closed just before, or read would never return 0.
    for (ssize_t got; (got = ::read(answerPipe[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, got);
    ::close(answerPipe[0]);
    // Waiting reaps the child so no zombie is left behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    // The answer bytes are decoded as UTF-8 into the returned QString.
    return QString::fromUtf8(answer);
}

} // namespace

// What every conversion is set up with: a work folder of the user's own, private, on the first
// usable base, never one another user holds or has taken the name of; and the converter program,
// found by its variable or on PATH.
class TestConversionSetup : public QObject, private ProbeScene {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls initTestCase once, before the first test slot.
    void initTestCase() { prepare(); }
    void workFolderIsPrivate();
    void workFolderBase_data();
    void workFolderBase();
    void takenWorkFolderIsNotUsed_data();
    void takenWorkFolderIsNotUsed();
    void anotherUsersPrivateFolderIsNotUsed();
    void workFolderThatCannotBeMadeFails();
    void converterIsLocated_data();
    void converterIsLocated();
    void converterInAFolderThatIsNotUtf8();
};

void TestConversionSetup::workFolderIsPrivate()
{
    // TEMP points at a fresh temporary folder, so the expected path below can be built from it.
    QTemporaryDir base;
    const ScopedVariable temp("TEMP", base.path());
    const QString folder = WorkFolder::prepare().valueOr({});
    // For uid 1000 in base /tmp/q, the expected folder is /tmp/q/clipwend-1000.
    QCOMPARE(folder, base.path() + QStringLiteral("/clipwend-") + QString::number(::getuid()));
    QCOMPARE(modeOf(folder), 0700);
    // A folder left too open by someone is made private again.
    QVERIFY(::chmod(folder.toLocal8Bit().constData(), 0755) == 0);
    // A second prepare returns the same folder and puts its mode back to 0700, so an existing
    // folder of the user's own is reused rather than replaced.
    QCOMPARE(WorkFolder::prepare().valueOr({}), folder);
    QCOMPARE(modeOf(folder), 0700);
}

void TestConversionSetup::workFolderBase_data()
{
    QTest::addColumn<QString>("runtime");  // XDG_RUNTIME_DIR: "private", "open", "foreign", "missing" or "-" (unset)
    QTest::addColumn<QString>("tmpdir");   // "-": unset
    QTest::addColumn<QString>("temp");     // "-": unset
    QTest::addColumn<QString>("expected"); // "runtime": the runtime folder
    // A private runtime folder wins even though TMPDIR and TEMP are both set.
    QTest::newRow("the user's runtime folder first") << "private"
                                                     << "/from-tmpdir"
                                                     << "/from-temp"
                                                     << "runtime";
    // Mode 0755 makes the runtime folder unusable, so TMPDIR is taken instead.
    QTest::newRow("runtime folder open to others") << "open"
                                                   << "/from-tmpdir"
                                                   << "/from-temp"
                                                   << "/from-tmpdir";
    QTest::newRow("runtime folder of another user") << "foreign"
                                                    << "/from-tmpdir"
                                                    << "/from-temp"
                                                    << "/from-tmpdir";
    // The variable names a path that is never created, so the next base is used.
    QTest::newRow("runtime folder missing") << "missing"
                                            << "/from-tmpdir"
                                            << "/from-temp"
                                            << "/from-tmpdir";
    QTest::newRow("TMPDIR before TEMP") << "-"
                                        << "/from-tmpdir"
                                        << "/from-temp"
                                        << "/from-tmpdir";
    // TEMP is used only when TMPDIR is unset.
    QTest::newRow("TEMP still honoured") << "-"
                                         << "-"
                                         << "/from-temp"
                                         << "/from-temp";
    // With all three variables unset, /tmp is the last fallback.
    QTest::newRow("none set") << "-"
                              << "-"
                              << "-"
                              << "/tmp";
}

void TestConversionSetup::workFolderBase()
{
    QFETCH(QString, runtime);
    QFETCH(QString, tmpdir);
    QFETCH(QString, temp);
    QFETCH(QString, expected);

    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("runtime"));
    // Only "private", "open" and "foreign" create the folder. For "missing" the variable names a
    // path that does not exist, and for "-" the variable is left unset.
    if (runtime != QLatin1String("missing") && runtime != QLatin1String("-")) {
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(Paths::nativePath(folder).constData(), runtime == QLatin1String("open") ? 0755 : 0700) == 0);
        if (runtime == QLatin1String("foreign")) {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            // The folder keeps mode 0700 but is handed to uid and gid 65534, so it is private yet
            // not the user's.
            QVERIFY(::chown(Paths::nativePath(folder).constData(), 65534, 65534) == 0);
        }
    }
    // "-" is passed through as the value, which the column comments define as unset.
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtime == QLatin1String("-") ? QStringLiteral("-") : folder);
    const ScopedVariable tmpdirVariable("TMPDIR", tmpdir);
    const ScopedVariable tempVariable("TEMP", temp);
    // baseFolder returns only the base, without the clipwend-<uid> name that prepare adds.
    QCOMPARE(WorkFolder::baseFolder(), expected == QLatin1String("runtime") ? folder : expected);
}

void TestConversionSetup::takenWorkFolderIsNotUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << "link";
    QTest::newRow("a file") << "file";
    QTest::newRow("made by another user") << "foreign";
}

void TestConversionSetup::takenWorkFolderIsNotUsed()
{
    QFETCH(QString, kind);
    // Any user may create names in a shared temporary folder, ours among them.
    QTemporaryDir base;
    // Mode 01777 sets the sticky bit on a world-writable folder, the way a shared temporary folder
    // is set up.
    QVERIFY(::chmod(Paths::nativePath(base.path()).constData(), 01777) == 0);
    const ScopedVariable temp("TEMP", base.path());
    // The name prepare tries first, for example base/clipwend-1000 for uid 1000.
    const QString usual = base.path() + QStringLiteral("/clipwend-") + QString::number(::getuid());
    // The link's target: it must stay empty, which shows that nothing was written through the
    // link.
    const QString elsewhere = base.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkdir(elsewhere));
    if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, usual));
    } else if (kind == QLatin1String("file")) {
        // Opening the file write-only creates an empty regular file under the usual name.
        QVERIFY(QFile(usual).open(QIODevice::WriteOnly));
    } else {
        if (::geteuid() != 0)
            QSKIP("only root can act as another user");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv is missing");
        QProcess otherUser;
        // setpriv runs mkdir with real and effective uid and gid 65534 and no supplementary
        // groups, so the usual name becomes a folder owned by that user.
        otherUser.start(QStringLiteral("setpriv"),
                        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                         QStringLiteral("mkdir"), usual});
        // The test waits at most 10 seconds for the other user's mkdir to finish.
        QVERIFY(otherUser.waitForFinished(10000) && otherUser.exitCode() == 0);
        QCOMPARE(QFileInfo(usual).ownerId(), 65534u);
    }

    // A folder of our own instead, the same for every run while the name stays taken.
    const QString folder = WorkFolder::prepare().valueOr({});
    // The replacement is the usual name, a dash and a suffix, such as clipwend-1000-<suffix>. Only
    // the prefix is checked.
    QVERIFY2(folder.startsWith(usual + QLatin1Char('-')), qPrintable(folder));
    QCOMPARE(QFileInfo(folder).ownerId(), ::getuid());
    QVERIFY(!QFileInfo(folder).isSymLink());
    QCOMPARE(modeOf(folder), 0700);
    // The same replacement comes back on a second prepare, so every run shares it.
    QCOMPARE(WorkFolder::prepare().valueOr({}), folder);

    // And the probe works in it, with the real converter.
    ConversionSetup setup{QStringLiteral("/usr/bin/ffmpeg"), folder};
    const BitrateProbe::ProbeOutcome outcome = BitrateProbe::probe(path(QStringLiteral("clean.avi")), setup, m_wait);
    // The probe's bitrate must match reportedKilobits for the same clip, with no failures
    // reported.
    QCOMPARE(int(outcome.bitrate), reportedKilobits(path(QStringLiteral("clean.avi"))));
    QCOMPARE(outcome.failures.size(), 0);
    QVERIFY(QDir(elsewhere).isEmpty());
    // No files, hidden ones included, are left in the work folder, so the probe's report files are
    // cleaned up.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestConversionSetup::anotherUsersPrivateFolderIsNotUsed()
{
    // Root may open any folder, so the work folder is prepared as the ordinary user "nobody", whose
    // usual name root has taken with a folder nobody may not even look into.
    if (::geteuid() != 0)
        QSKIP("only root can act as another user");
    // Root makes the shared base with the sticky bit set, like the base in the previous test.
    QTemporaryDir base;
    QVERIFY(::chmod(Paths::nativePath(base.path()).constData(), 01777) == 0);
    const ScopedVariable temp("TEMP", base.path());
    // clipwend-65534 is the usual name for uid 65534. Root makes it with mode 0700, so that user
    // can neither list nor enter it.
    const QString taken = base.filePath(QStringLiteral("clipwend-65534"));
    QVERIFY(QDir().mkdir(taken));
    QVERIFY(::chmod(Paths::nativePath(taken).constData(), 0700) == 0);

    // The folder is prepared in a forked child running as uid 65534, so root's access rights play
    // no part.
    const QString folder = prepareAsNobody();
    QVERIFY2(folder.startsWith(taken + QLatin1Char('-')), qPrintable(folder));
    // The replacement belongs to uid 65534, its mode is 0700, and root's taken folder is left
    // empty.
    QCOMPARE(QFileInfo(folder).ownerId(), 65534u);
    QCOMPARE(modeOf(folder), 0700);
    QVERIFY(QDir(taken).isEmpty());
}

void TestConversionSetup::workFolderThatCannotBeMadeFails()
{
    QTemporaryDir base;
    // "missing" is never created, so making any folder under it fails with ENOENT.
    const QString missing = base.filePath(QStringLiteral("missing"));
    const ScopedVariable temp("TEMP", missing);
    // A dry run's check, which makes nothing, fails as the run would.
    for (const std::optional<Failure>& failure : {failureOf(WorkFolder::prepare()), failureOf(WorkFolder::check())}) {
        QVERIFY2(failure, "a work folder would be made in a missing folder");
        // For uid 1000, the expected failure reads "Cannot create the work folder
        // <base>/missing/clipwend-1000: No such file or directory", the same for prepare and
        // check.
        QCOMPARE(failure->description(),
                 QStringLiteral("Cannot create the work folder ") + missing + QStringLiteral("/clipwend-")
                     + QString::number(::getuid()) + QStringLiteral(": No such file or directory"));
    }
}

void TestConversionSetup::converterIsLocated_data()
{
    QTest::addColumn<QString>("chosen");   // CLIPWEND_FFMPEG, "-" for unset
    QTest::addColumn<QString>("pathList"); // PATH
    QTest::addColumn<QString>("expected"); // empty: not found
    // The variable wins even though /usr/bin on PATH would give another match.
    QTest::newRow("chosen by the variable") << VideoFixtures::fakeConverter() << "/usr/bin" << VideoFixtures::fakeConverter();
    QTest::newRow("found on PATH") << "-"
                                   << "/nonexistent:/usr/bin"
                                   << "/usr/bin/ffmpeg";
    // A variable that names a missing file makes the lookup fail, with no fallback to PATH.
    QTest::newRow("variable names a missing file") << "/nonexistent/ffmpeg"
                                                   << "/usr/bin"
                                                   << "";
    QTest::newRow("not on PATH") << "-"
                                 << "/nonexistent"
                                 << "";
    // ".:" holds "." and an empty entry, and both are relative, so neither may be searched.
    QTest::newRow("relative PATH entries are not used") << "-"
                                                        << ".:"
                                                        << "";
}

void TestConversionSetup::converterIsLocated()
{
    QFETCH(QString, chosen);
    QFETCH(QString, pathList);
    QFETCH(QString, expected);
    // PATH is saved because the test replaces it with the row's list.
    const QByteArray savedPath = qgetenv("PATH");
    if (chosen == QLatin1String("-"))
        qunsetenv("CLIPWEND_FFMPEG");
    else
        qputenv("CLIPWEND_FFMPEG", chosen.toLocal8Bit());
    qputenv("PATH", pathList.toLocal8Bit());
    const Expected<QString> located = ConverterLocation::locate();
    const QString found = located.valueOr({});
    const QString description = located ? QString() : located.failure().description();
    // Both variables are restored before any QCOMPARE, because a failing compare returns from the
    // test and would otherwise leave the environment changed.
    qputenv("PATH", savedPath);
    qunsetenv("CLIPWEND_FFMPEG");
    QCOMPARE(found, expected);
    if (expected.isEmpty()) {
        // The failure text must name the converter and the package that provides it.
        QVERIFY(description.contains(QStringLiteral("ffmpeg")));
        QVERIFY(description.contains(QStringLiteral("Debian package \"ffmpeg\"")));
    }
}

void TestConversionSetup::converterInAFolderThatIsNotUtf8()
{
    // The variables' bytes lead to the folder: a decoded name would lead nowhere.
    const QByteArray folder = QFile::encodeName(m_data.path()) + "/bin-\xff\xfe";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray converter = folder + "/ffmpeg";
    // The symbolic link puts the fake converter under the name the lookup searches for.
    QCOMPARE(::symlink(QFile::encodeName(VideoFixtures::fakeConverter()).constData(), converter.constData()), 0);
    const QByteArray savedPath = qgetenv("PATH");
    // Two passes: first the variable names the link itself, then PATH holds only the folder.
    for (const bool byVariable : {true, false}) {
        if (byVariable)
            qputenv("CLIPWEND_FFMPEG", converter);
        else
            qputenv("PATH", folder);
        const Expected<QString> located = ConverterLocation::locate();
        // On failure the description is compared instead, so the failure message shows the reason.
        const QString found = located ? *located : located.failure().description();
        qunsetenv("CLIPWEND_FFMPEG");
        // Both variables are restored on every pass, so the PATH pass cannot be satisfied by the
        // variable left over from the first pass.
        qputenv("PATH", savedPath);
        // Native bytes are compared, so the located path must keep the undecodable bytes intact.
        QCOMPARE(Paths::nativePath(found), converter);
    }
}

QTEST_GUILESS_MAIN(TestConversionSetup)
#include "test_conversionsetup.moc"
