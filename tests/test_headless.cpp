#include "HeadlessRun.h"
#include "SmallTmpfs.h"
#include "VideoFixtures.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// `clipwend --convert` as a script runs it: the built program, the real converter on small files
// the test makes; what it makes of folders, bad input, same names, a full or closed folder.
class TestHeadless : public QObject, private HeadlessRun {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepare(); }
    void convertsOnSeveralJobs();
    void badInput_data();
    void badInput();
    void fullOutputFolder();
    void closedFolderIsNamed();
    void folderBeyondThePathLimitIsNotConverted();
    void withoutAWorkFolderNoSourceIsConverted();
    void cutSourcesSayTheyAreCut_data();
    void cutSourcesSayTheyAreCut();
    void sameNamesGetTheirOwnMp4s();
    void reportNumbersIgnoreTheLocale();
};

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
        QCOMPARE(VideoFixtures::describe(out.filePath(name)).value(QStringLiteral("codec_name")), QStringLiteral("h264"));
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
        QVERIFY(VideoFixtures::makeAvi(source, QStringLiteral("rawvideo"), false, 1, QStringLiteral("640x360")));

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
    const QByteArray kept = VideoFixtures::checksum(older);
    const QStringList stray = strayFiles(out.path());

    QCOMPARE(result.status, 1);
    QCOMPARE(result.lines.size(), 1);
    QVERIFY2(result.lines[0].startsWith(QStringLiteral("failed\t") + m_clip + QStringLiteral("\t-\t")),
             qPrintable(result.lines[0]));
    QVERIFY2(result.lines[0].contains(QStringLiteral("No space left on device")), qPrintable(result.lines[0]));
    QCOMPARE(stray, QStringList{QStringLiteral("clip.mp4")}); // the older file, which is no MP4 of ours
    QCOMPARE(kept, QCryptographicHash::hash("an older result", QCryptographicHash::Sha256));
}

void TestHeadless::reportNumbersIgnoreTheLocale()
{
    // A source cut at half: its reason gives seconds and bytes, in a German user's session.
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("cut.avi"));
    QVERIFY(VideoFixtures::makeAvi(source, QStringLiteral("mpeg4"), false, 2));
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 whole = file.size();
    QVERIFY(file.resize(whole / 2));
    file.close();
    const Result result = convert({QStringLiteral("--output-folder"), folder.path(), source}, CommandLineRun::realConverter(),
                                  {{QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8")}});

    QCOMPARE(result.lines.size(), 1);
    const QString reason = result.lines[0].section(QLatin1Char('\t'), 3);
    QVERIFY2(result.lines[0].startsWith(QStringLiteral("partial\t")), qPrintable(result.lines[0]));
    QVERIFY2(
        QRegularExpression(
            QStringLiteral("^\\d+\\.\\d s of 2\\.0 s; the file is cut short: it holds %1 of %2 bytes$").arg(whole / 2).arg(whole))
            .match(reason)
            .hasMatch(),
        qPrintable(reason));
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

namespace {

// Folders nested below base until their paths are longer than the system takes (PATH_MAX), made
// and removed through descriptors, as nothing can name them whole. The deepest holds a copy of
// the clip, which no walk by path can reach.
class TooDeepFolders {
public:
    TooDeepFolders(const QString& base, const QString& clip)
    {
        QFile source(clip);
        if (!source.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = source.readAll();
        m_fds.push_back(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // The deepest folder's parent is beyond the limit too, so no folder there can be opened.
        for (qsizetype length = base.size(); length <= PATH_MAX + kName.size() + 1 && m_fds.back() >= 0;
             length += kName.size() + 1) {
            if (::mkdirat(m_fds.back(), kName.constData(), 0700) != 0)
                return;
            m_fds.push_back(::openat(m_fds.back(), kName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        const int file = ::openat(m_fds.back(), "deep.avi", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        m_made = file >= 0 && ::write(file, bytes.constData(), size_t(bytes.size())) == bytes.size();
        if (file >= 0)
            ::close(file);
    }
    ~TooDeepFolders()
    {
        if (!m_fds.empty())
            ::unlinkat(m_fds.back(), "deep.avi", 0);
        while (!m_fds.empty()) {
            ::close(m_fds.back());
            m_fds.pop_back();
            if (!m_fds.empty())
                ::unlinkat(m_fds.back(), kName.constData(), AT_REMOVEDIR);
        }
    }
    bool made() const { return m_made; }

private:
    const QByteArray kName = QByteArray(200, 'd');
    std::vector<int> m_fds;
    bool m_made = false;
};

} // namespace

void TestHeadless::folderBeyondThePathLimitIsNotConverted()
{
    QTemporaryDir tree;
    QTemporaryDir out;
    QVERIFY(QFile::copy(m_clip, tree.filePath(QStringLiteral("near.avi"))));
    const TooDeepFolders deep(tree.path(), m_clip);
    QVERIFY(deep.made());
    const Result result = convert({QStringLiteral("--output-folder"), out.path(), tree.path()});
    QCOMPARE(result.lines.size(), 1);
    QVERIFY(result.lines[0].startsWith(QStringLiteral("converted\t") + tree.filePath(QStringLiteral("near.avi"))));
    // The walk says where it failed, and the run that left the folder's files out says so too.
    QVERIFY2(result.errors.contains(QStringLiteral("File name too long")), qPrintable(result.errors));
    QCOMPARE(result.status, 1);
}

void TestHeadless::withoutAWorkFolderNoSourceIsConverted()
{
    // Every base the work folder could go to is a file: there is none, and nothing is wrong with
    // the clip, which is not converted for that reason rather than called unreadable.
    QTemporaryDir out;
    const QMap<QString, QString> variables{
        {QStringLiteral("XDG_RUNTIME_DIR"), QString()}, {QStringLiteral("TMPDIR"), QString()}, {QStringLiteral("TEMP"), m_clip}};
    const Result result =
        convert({QStringLiteral("--output-folder"), out.path(), m_clip}, QStringLiteral("/usr/bin/ffmpeg"), variables);
    QCOMPARE(result.lines, failedLines({m_clip}, QStringLiteral("There is no work folder for the converter's report.")));
    QVERIFY2(result.errors.contains(QStringLiteral("Cannot create the work folder")), qPrintable(result.errors));
    QCOMPARE(result.status, 1);
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestHeadless::cutSourcesSayTheyAreCut_data()
{
    QTest::addColumn<QString>("cut");    // "header": inside the header, "picture": 40 bytes into the first picture
    QTest::addColumn<QString>("status"); // its report line's status
    QTest::addColumn<QString>("reason"); // %1: the bytes it holds, %2: those its header declares

    QTest::newRow("cut inside its header") << "header"
                                           << "unreadable"
                                           << "No bitrate could be read from it. The file is cut short: it holds %1 of %2 bytes.";
    QTest::newRow("cut inside its first picture")
        << "picture"
        << "failed"
        << "The file is cut short: it holds %1 of %2 bytes; the converter failed on it: Error marking filters as finished";
}

void TestHeadless::cutSourcesSayTheyAreCut()
{
    QFETCH(QString, cut);
    QFETCH(QString, status);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("cut.avi"));
    QVERIFY(VideoFixtures::makeAvi(source));
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    const qsizetype movi = whole.indexOf("movi");
    QVERIFY(movi > 0);
    const qint64 held = cut == QLatin1String("header") ? movi / 2 : whole.indexOf("00dc", movi) + 8 + 40;
    QVERIFY(file.resize(held));
    file.close();
    const Result result = convert({QStringLiteral("--output-folder"), folder.path(), source});
    QCOMPARE(result.lines.size(), 1);
    QCOMPARE(result.lines[0], status + QLatin1Char('\t') + source + QStringLiteral("\t-\t") + reason.arg(held).arg(whole.size()));
    QCOMPARE(result.status, 1);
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
