#include "ScriptedDialogs.h"
#include "VideoFixtures.h"
#include "common/Failure.h"
#include "common/MainPaths.h"
#include "convert/BitrateProbe.h"
#include "convert/ConversionSetup.h"
#include "convert/ConverterLocation.h"
#include "convert/WorkFolder.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using VideoFixtures::RecordingBar;

namespace {

const QString kDuration1047 = QStringLiteral("  Duration: 00:01:23.4, start: 0.000000, bitrate: 1047 kb/s");
const QString kStream = QStringLiteral("  Stream #0:0: Video: mpeg4, yuv420p, 160x120, 220 kb/s, 25 fps");

QString durationLine(const QString& bitrate)
{
    return QStringLiteral("  Duration: 00:00:02.00, start: 0.000000, bitrate: ") + bitrate;
}

// What the real converter says the overall bitrate is, in whole kilobits per second.
int reportedKilobits(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                   QStringLiteral("format=bit_rate"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    ffprobe.waitForFinished(60000);
    return int(ffprobe.readAllStandardOutput().trimmed().toLongLong() / 1000);
}

int modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(Main::NativePath(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Sets an environment variable ("-": unsets it) for as long as it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value) : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name))
    {
        m_saved = qgetenv(name);
        if (value == QLatin1String("-"))
            qunsetenv(name);
        else
            qputenv(name, Main::NativePath(value));
    }
    ~ScopedVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_saved;
};

// What WorkFolder::Prepare() gives the user "nobody" (uid and gid 65534): the folder, or
// "failed: " and why. Prepared in a child process that gives up root for good.
QString prepareAsNobody()
{
    int answerPipe[2];
    if (::pipe(answerPipe) != 0)
        return QStringLiteral("failed: no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answerPipe[0]);
        QByteArray answer;
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            answer = "failed: cannot become nobody";
        } else {
            try {
                answer = Main::NativePath(WorkFolder::Prepare());
            } catch (const Failure& failure) {
                answer = "failed: " + failure.description().toUtf8();
            }
        }
        const ssize_t written = ::write(answerPipe[1], answer.constData(), size_t(answer.size()));
        ::_exit(written == answer.size() ? 0 : 1);
    }
    ::close(answerPipe[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t got; (got = ::read(answerPipe[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, got);
    ::close(answerPipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(answer);
}

} // namespace

class TestProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void reportsOfTheFake_data();
    void reportsOfTheFake();
    void anotherProbesReportIsLeftAlone();
    void reportsAreRemovedWhenRead();
    void reportThatCannotBeCreatedIsShownOnce();
    void realConverterOnSmallFiles_data();
    void realConverterOnSmallFiles();
    void specialFilesAreNotHandedOver();
    void awkwardNamesReachTheConverterIntact_data();
    void awkwardNamesReachTheConverterIntact();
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

private:
    qint32 probe(const QString& source, const QString& converter = VideoFixtures::FakeConverter())
    {
        ConversionSetup setup{converter, m_work};
        return Video::GetBitrateOfAVI(source, setup, m_bar);
    }
    QString path(const QString& name) const { return m_data.filePath(name); }

    QTemporaryDir m_temp;
    QTemporaryDir m_data;
    QString m_work;
    RecordingBar m_bar;
};

void TestProbe::initTestCase()
{
    // The work folder's base is given through TEMP alone, whatever the session around the test.
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("TMPDIR");
    qputenv("TEMP", m_temp.path().toLocal8Bit());
    m_work = WorkFolder::Prepare();
    QVERIFY(VideoFixtures::MakeAvi(path(QStringLiteral("clean.avi"))));
}

void TestProbe::reportsOfTheFake_data()
{
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<QString>("dialogLastLine"); // empty: no dialog

    const QString plain = QStringLiteral("clip.avi");
    QTest::newRow("worked example") << QStringList{QStringLiteral("Input #0, avi, from 'x':"), kDuration1047, kStream} << false
                                    << plain << 1047 << QString();
    QTest::newRow("CR LF line ends") << QStringList{kDuration1047, kStream} << true << plain << 1047 << QString();
    QTest::newRow("not available") << QStringList{QStringLiteral("  Duration: N/A, start: 0.000000, bitrate: N/A")} << false
                                   << plain << 0 << QString();
    QTest::newRow("16-bit limit") << QStringList{durationLine(QStringLiteral("32767 kb/s"))} << false << plain << 32767
                                  << QString();
    QTest::newRow("five digits") << QStringList{durationLine(QStringLiteral("40000 kb/s"))} << false << plain << 40000
                                 << QString();
    QTest::newRow("six digits") << QStringList{durationLine(QStringLiteral("184320 kb/s"))} << false << plain << 184320
                                << QString();
    QTest::newRow("beyond 32 bits") << QStringList{durationLine(QStringLiteral("3000000000 kb/s"))} << false << plain << 0
                                    << QStringLiteral("kbps: 3000000000");
    QTest::newRow("no duration line") << QStringList{QStringLiteral("x: Invalid data found when processing input")} << false
                                      << plain << 0 << QString();
    QTest::newRow("last matching line decides")
        << QStringList{durationLine(QStringLiteral("300 kb/s")), kDuration1047} << false << plain << 1047 << QString();
    QTest::newRow("word without colon") << QStringList{QStringLiteral("Xbitrate 512")} << false << plain << 512 << QString();
    QTest::newRow("source named bitrate, duration decides")
        << QStringList{QStringLiteral("Input #0, avi, from '/v/bitrate.avi':"), kDuration1047} << false
        << QStringLiteral("bitrate.avi") << 1047 << QString();
    QTest::newRow("source named bitrate, no duration")
        << QStringList{QStringLiteral("/v/bitrate.avi: Invalid data found when processing input")} << false
        << QStringLiteral("bitrate.avi") << 0 << QString();
}

void TestProbe::reportsOfTheFake()
{
    QFETCH(QStringList, report);
    QFETCH(bool, crlf);
    QFETCH(QString, sourceName);
    QFETCH(int, bitrate);
    QFETCH(QString, dialogLastLine);

    QStringList instructions;
    for (const QString& line : report)
        instructions.append(QStringLiteral("report=") + line);
    if (crlf)
        instructions.append(QStringLiteral("crlf=1"));
    const QString source = path(sourceName);
    VideoFixtures::WriteInstructions(source, instructions);

    ScriptedDialogs dialogs;
    QCOMPARE(probe(source), qint32(bitrate));
    if (dialogLastLine.isEmpty()) {
        QCOMPARE(dialogs.shown.size(), 0);
    } else {
        QCOMPARE(dialogs.errors(),
                 QStringList{QStringLiteral("Overflow\r\nin Mivoro2021/08/31.Video.GetBitrateOfAVI at line 132\r\r"
                                            "Please email screenshot of this message to support@veltrane.example\r\n\r\nf: ")
                             + source + QStringLiteral("\r\n") + dialogLastLine});
    }
}

void TestProbe::anotherProbesReportIsLeftAlone()
{
    // Another window's probe in the same work folder, with a bitrate in its report: a probe whose
    // converter cannot start must not read it, nor remove it.
    const QString theirs = m_work + QStringLiteral("/probe-theirs.txt");
    QFile other(theirs);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write(kDuration1047.toUtf8() + '\n');
    other.close();
    ScriptedDialogs dialogs;
    QCOMPARE(probe(path(QStringLiteral("clean.avi")), path(QStringLiteral("no-converter"))), qint32(0));
    QVERIFY(QFile::exists(theirs));
    // A converter that cannot start is no fault of the video: its probe says why, once.
    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY2(dialogs.errors().first().startsWith(QStringLiteral("The converter could not be started: No such file or "
                                                                "directory\r\nin Mivoro2021/08/31.Video.GetBitrateOfAVI at "
                                                                "line 106")),
             qPrintable(dialogs.errors().first()));
    QVERIFY(QFile::remove(theirs));
}

void TestProbe::reportsAreRemovedWhenRead()
{
    const QString first = path(QStringLiteral("first.avi"));
    const QString second = path(QStringLiteral("second.avi"));
    VideoFixtures::WriteInstructions(first, {QStringLiteral("report=") + durationLine(QStringLiteral("700 kb/s"))});
    VideoFixtures::WriteInstructions(second, {QStringLiteral("report=") + durationLine(QStringLiteral("800 kb/s"))});
    QCOMPARE(probe(first), qint32(700));
    QCOMPARE(probe(second), qint32(800));
    QCOMPARE(QDir(m_work).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestProbe::reportThatCannotBeCreatedIsShownOnce()
{
    const QString source = path(QStringLiteral("no-report.avi"));
    VideoFixtures::WriteInstructions(source, {QStringLiteral("report=") + kDuration1047});
    ConversionSetup setup{VideoFixtures::FakeConverter(), m_work + QStringLiteral("/gone")};
    ScriptedDialogs dialogs;
    for (int round = 0; round < 2; ++round) {
        Video::ProbeOutcome outcome;
        QCOMPARE(Video::GetBitrateOfAVI(source, setup, m_bar, nullptr, &outcome), qint32(0));
        QVERIFY(outcome.reportFailure.endsWith(QStringLiteral(": No such file or directory")));
    }
    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY(dialogs.errors().first().contains(QStringLiteral("GetBitrateOfAVI at line 104")));
    QVERIFY(dialogs.errors().first().contains(QStringLiteral("\r\n\r\nf: ") + source + QStringLiteral("\r\nkbps: ")));
}

void TestProbe::realConverterOnSmallFiles_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<QByteArray>("damage"); // "", "empty", "garbage" or "truncated"
    QTest::addColumn<bool>("readable");
    QTest::newRow("mpeg4 with audio") << "mpeg4" << true << QByteArray() << true;
    QTest::newRow("mjpeg") << "mjpeg" << false << QByteArray() << true;
    QTest::newRow("msmpeg4v2") << "msmpeg4v2" << false << QByteArray() << true;
    QTest::newRow("empty file") << "mpeg4" << false << QByteArray("empty") << false;
    QTest::newRow("not a video") << "mpeg4" << false << QByteArray("garbage") << false;
}

void TestProbe::realConverterOnSmallFiles()
{
    QFETCH(QString, codec);
    QFETCH(bool, audio);
    QFETCH(QByteArray, damage);
    QFETCH(bool, readable);

    const QString source =
        path(codec + (audio ? QStringLiteral("-audio") : QString()) + QString::fromLatin1(damage) + QStringLiteral(".avi"));
    QVERIFY(VideoFixtures::MakeAvi(source, codec, audio));
    if (!damage.isEmpty()) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (damage == "garbage")
            file.write(QByteArray(4096, '\x5a'));
    }
    const QByteArray before = VideoFixtures::Checksum(source);
    ScriptedDialogs dialogs;
    const qint32 bitrate = probe(source, QStringLiteral("/usr/bin/ffmpeg"));
    QCOMPARE(dialogs.shown.size(), 0);
    if (readable) {
        QVERIFY(bitrate > 0);
        QCOMPARE(int(bitrate), reportedKilobits(source));
    } else {
        QCOMPARE(bitrate, qint32(0));
    }
    QCOMPARE(VideoFixtures::Checksum(source), before);
}

void TestProbe::specialFilesAreNotHandedOver()
{
    // The real converter would block on a FIFO without a writer; the probe must come back at once.
    const QString fifo = path(QStringLiteral("stream.avi"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    ScriptedDialogs dialogs;
    QCOMPARE(probe(fifo, QStringLiteral("/usr/bin/ffmpeg")), qint32(0));
    QCOMPARE(probe(m_data.path(), QStringLiteral("/usr/bin/ffmpeg")), qint32(0));
    QCOMPARE(dialogs.shown.size(), 0);
}

void TestProbe::awkwardNamesReachTheConverterIntact_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("spaces") << "my holiday clip.avi";
    QTest::newRow("quotes") << "say \"hi\" it's.avi";
    QTest::newRow("command substitution") << "$(touch pwned).avi";
    QTest::newRow("backticks") << "`touch pwned`.avi";
    QTest::newRow("semicolon") << "a; touch pwned.avi";
    QTest::newRow("percent") << "100% fun %d.avi";
    QTest::newRow("leading dash") << "-y.avi";
    QTest::newRow("non-ASCII") << "Überraschung 東京.avi";
}

void TestProbe::awkwardNamesReachTheConverterIntact()
{
    QFETCH(QString, name);
    const QString source = path(name);
    QFile::remove(source);
    QVERIFY(QFile::copy(path(QStringLiteral("clean.avi")), source));
    ScriptedDialogs dialogs;
    QCOMPARE(int(probe(source, QStringLiteral("/usr/bin/ffmpeg"))), reportedKilobits(path(QStringLiteral("clean.avi"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("pwned"))));
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
}

void TestProbe::workFolderIsPrivate()
{
    QTemporaryDir base;
    const ScopedVariable temp("TEMP", base.path());
    const QString folder = WorkFolder::Prepare();
    QCOMPARE(folder, base.path() + QStringLiteral("/clipwend-") + QString::number(::getuid()));
    QCOMPARE(modeOf(folder), 0700);
    // A folder left too open by someone is made private again.
    QVERIFY(::chmod(folder.toLocal8Bit().constData(), 0755) == 0);
    QCOMPARE(WorkFolder::Prepare(), folder);
    QCOMPARE(modeOf(folder), 0700);
}

void TestProbe::workFolderBase_data()
{
    QTest::addColumn<QString>("runtime");  // XDG_RUNTIME_DIR: "private", "open", "foreign", "missing" or "-" (unset)
    QTest::addColumn<QString>("tmpdir");   // "-": unset
    QTest::addColumn<QString>("temp");     // "-": unset
    QTest::addColumn<QString>("expected"); // "runtime": the runtime folder
    QTest::newRow("the user's runtime folder first") << "private"
                                                     << "/from-tmpdir"
                                                     << "/from-temp"
                                                     << "runtime";
    QTest::newRow("runtime folder open to others") << "open"
                                                   << "/from-tmpdir"
                                                   << "/from-temp"
                                                   << "/from-tmpdir";
    QTest::newRow("runtime folder of another user") << "foreign"
                                                    << "/from-tmpdir"
                                                    << "/from-temp"
                                                    << "/from-tmpdir";
    QTest::newRow("runtime folder missing") << "missing"
                                            << "/from-tmpdir"
                                            << "/from-temp"
                                            << "/from-tmpdir";
    QTest::newRow("TMPDIR before TEMP") << "-"
                                        << "/from-tmpdir"
                                        << "/from-temp"
                                        << "/from-tmpdir";
    QTest::newRow("TEMP still honoured") << "-"
                                         << "-"
                                         << "/from-temp"
                                         << "/from-temp";
    QTest::newRow("none set") << "-"
                              << "-"
                              << "-"
                              << "/tmp";
}

void TestProbe::workFolderBase()
{
    QFETCH(QString, runtime);
    QFETCH(QString, tmpdir);
    QFETCH(QString, temp);
    QFETCH(QString, expected);

    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("runtime"));
    if (runtime != QLatin1String("missing") && runtime != QLatin1String("-")) {
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(Main::NativePath(folder).constData(), runtime == QLatin1String("open") ? 0755 : 0700) == 0);
        if (runtime == QLatin1String("foreign")) {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QVERIFY(::chown(Main::NativePath(folder).constData(), 65534, 65534) == 0);
        }
    }
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtime == QLatin1String("-") ? QStringLiteral("-") : folder);
    const ScopedVariable tmpdirVariable("TMPDIR", tmpdir);
    const ScopedVariable tempVariable("TEMP", temp);
    QCOMPARE(WorkFolder::Base(), expected == QLatin1String("runtime") ? folder : expected);
}

void TestProbe::takenWorkFolderIsNotUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << "link";
    QTest::newRow("a file") << "file";
    QTest::newRow("made by another user") << "foreign";
}

void TestProbe::takenWorkFolderIsNotUsed()
{
    QFETCH(QString, kind);
    // Any user may create names in a shared temporary folder, ours among them.
    QTemporaryDir base;
    QVERIFY(::chmod(Main::NativePath(base.path()).constData(), 01777) == 0);
    const ScopedVariable temp("TEMP", base.path());
    const QString usual = base.path() + QStringLiteral("/clipwend-") + QString::number(::getuid());
    const QString elsewhere = base.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkdir(elsewhere));
    if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, usual));
    } else if (kind == QLatin1String("file")) {
        QVERIFY(QFile(usual).open(QIODevice::WriteOnly));
    } else {
        if (::geteuid() != 0)
            QSKIP("only root can act as another user");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv is missing");
        QProcess otherUser;
        otherUser.start(QStringLiteral("setpriv"),
                        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                         QStringLiteral("mkdir"), usual});
        QVERIFY(otherUser.waitForFinished(10000) && otherUser.exitCode() == 0);
        QCOMPARE(QFileInfo(usual).ownerId(), 65534u);
    }

    // A folder of our own instead, the same for every run while the name stays taken.
    const QString folder = WorkFolder::Prepare();
    QVERIFY2(folder.startsWith(usual + QLatin1Char('-')), qPrintable(folder));
    QCOMPARE(QFileInfo(folder).ownerId(), ::getuid());
    QVERIFY(!QFileInfo(folder).isSymLink());
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(WorkFolder::Prepare(), folder);

    // And the probe works in it, with the real converter.
    ConversionSetup setup{QStringLiteral("/usr/bin/ffmpeg"), folder};
    ScriptedDialogs dialogs;
    QCOMPARE(int(Video::GetBitrateOfAVI(path(QStringLiteral("clean.avi")), setup, m_bar)),
             reportedKilobits(path(QStringLiteral("clean.avi"))));
    QCOMPARE(dialogs.shown.size(), 0);
    QVERIFY(QDir(elsewhere).isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestProbe::anotherUsersPrivateFolderIsNotUsed()
{
    // Root may open any folder, so the work folder is prepared as the ordinary user "nobody", whose
    // usual name root has taken with a folder nobody may not even look into.
    if (::geteuid() != 0)
        QSKIP("only root can act as another user");
    QTemporaryDir base;
    QVERIFY(::chmod(Main::NativePath(base.path()).constData(), 01777) == 0);
    const ScopedVariable temp("TEMP", base.path());
    const QString taken = base.filePath(QStringLiteral("clipwend-65534"));
    QVERIFY(QDir().mkdir(taken));
    QVERIFY(::chmod(Main::NativePath(taken).constData(), 0700) == 0);

    const QString folder = prepareAsNobody();
    QVERIFY2(folder.startsWith(taken + QLatin1Char('-')), qPrintable(folder));
    QCOMPARE(QFileInfo(folder).ownerId(), 65534u);
    QCOMPARE(modeOf(folder), 0700);
    QVERIFY(QDir(taken).isEmpty());
}

void TestProbe::workFolderThatCannotBeMadeFails()
{
    QTemporaryDir base;
    const QString missing = base.filePath(QStringLiteral("missing"));
    const ScopedVariable temp("TEMP", missing);
    try {
        WorkFolder::Prepare();
        QFAIL("a work folder was made in a missing folder");
    } catch (const Failure& failure) {
        QCOMPARE(failure.description(),
                 QStringLiteral("Cannot create the work folder ") + missing + QStringLiteral("/clipwend-")
                     + QString::number(::getuid()) + QStringLiteral(": No such file or directory"));
    }
}

void TestProbe::converterIsLocated_data()
{
    QTest::addColumn<QString>("chosen");   // CLIPWEND_FFMPEG, "-" for unset
    QTest::addColumn<QString>("pathList"); // PATH
    QTest::addColumn<QString>("expected"); // empty: not found
    QTest::newRow("chosen by the variable") << VideoFixtures::FakeConverter() << "/usr/bin" << VideoFixtures::FakeConverter();
    QTest::newRow("found on PATH") << "-"
                                   << "/nonexistent:/usr/bin"
                                   << "/usr/bin/ffmpeg";
    QTest::newRow("variable names a missing file") << "/nonexistent/ffmpeg"
                                                   << "/usr/bin"
                                                   << "";
    QTest::newRow("not on PATH") << "-"
                                 << "/nonexistent"
                                 << "";
    QTest::newRow("relative PATH entries are not used") << "-"
                                                        << ".:"
                                                        << "";
}

void TestProbe::converterIsLocated()
{
    QFETCH(QString, chosen);
    QFETCH(QString, pathList);
    QFETCH(QString, expected);
    const QByteArray savedPath = qgetenv("PATH");
    if (chosen == QLatin1String("-"))
        qunsetenv("CLIPWEND_FFMPEG");
    else
        qputenv("CLIPWEND_FFMPEG", chosen.toLocal8Bit());
    qputenv("PATH", pathList.toLocal8Bit());
    QString found;
    QString description;
    try {
        found = ConverterLocation::Locate();
    } catch (const Failure& failure) {
        description = failure.description();
    }
    qputenv("PATH", savedPath);
    qunsetenv("CLIPWEND_FFMPEG");
    QCOMPARE(found, expected);
    if (expected.isEmpty()) {
        QVERIFY(description.contains(QStringLiteral("ffmpeg")));
        QVERIFY(description.contains(QStringLiteral("Debian package \"ffmpeg\"")));
    }
}

void TestProbe::converterInAFolderThatIsNotUtf8()
{
    // The variables' bytes lead to the folder: a decoded name would lead nowhere.
    const QByteArray folder = QFile::encodeName(m_data.path()) + "/bin-\xff\xfe";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray converter = folder + "/ffmpeg";
    QCOMPARE(::symlink(QFile::encodeName(VideoFixtures::FakeConverter()).constData(), converter.constData()), 0);
    const QByteArray savedPath = qgetenv("PATH");
    for (const bool byVariable : {true, false}) {
        if (byVariable)
            qputenv("CLIPWEND_FFMPEG", converter);
        else
            qputenv("PATH", folder);
        QString found;
        try {
            found = ConverterLocation::Locate();
        } catch (const Failure& failure) {
            found = failure.description();
        }
        qunsetenv("CLIPWEND_FFMPEG");
        qputenv("PATH", savedPath);
        QCOMPARE(Main::NativePath(found), converter);
    }
}

QTEST_GUILESS_MAIN(TestProbe)
#include "test_probe.moc"
