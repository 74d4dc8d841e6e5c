/*
 * Runs the conversion window end to end against the real ffmpeg, reached through CLIPWEND_FFMPEG,
 * on sources each test builds in a QTemporaryDir. It then checks the files written, the row
 * states, the dialogs recorded and the settings stored. Each slot sets the converter path, builds
 * a WindowRun Window over its sources and an output folder (empty means beside the sources), calls
 * startConverting, then reads what window.dialogs kept. The Scene base is prepared once in
 * initTestCase and reset before every test. Sources come from noiseAvi, VideoFixtures and
 * AviFixtures, and some are then cut, zeroed or patched to reach the damaged cases.
 */
#include "AviFixtures.h"
#include "ScopedVariable.h"
#include "WindowRun.h"
#include "app/OutputOptions.h"
#include "app/ui/DesktopSession.h"
#include "common/NativeNames.h"
#include "convert/Mp4Check.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using WindowRun::kRequest;
using WindowRun::unconverted;
using WindowRun::Window;

namespace {

// Keeps the notifications the window sends when a run ends unseen.
class NotificationRecorder final : public DesktopSession {
public:
    // Holds each notification body in the order notify receives them; the skip test compares the
    // whole list against one expected summary.
    QStringList bodies;
    // Returns a fresh default AwakeLock whatever reason string is passed; the reason is ignored.
    std::unique_ptr<AwakeLock> keepAwake(const QString&) override { return std::make_unique<AwakeLock>(); }
    // Keeps only the body and drops the title, so the tests compare bodies alone.
    void notify(const QString&, const QString& body) override { bodies << body; }
};

} // namespace

// The window's conversion run with the real converter on small files of our own: MP4s that play,
// same-named sources, awkward names, an output folder that fails, and damaged sources whose MP4
// comes out short, and sources whose headers once made them look damaged.
class TestRealConversion : public QObject, private WindowRun::Scene {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The reasons compared here are written as the C locale writes numbers, whatever the
        // locale of the machine running the tests.
        QLocale::setDefault(QLocale::c());
        // prepare runs once for the whole class, after the default locale is set, so anything it
        // formats already follows the C locale.
        prepare();
    }
    // QtTest calls init before each test function and before each data row of the data-driven
    // ones, so every row starts from reset.
    void init() { reset(); }
    void sameNamedSourcesInTheWindow();
    void realConverterEndToEnd();
    void startAgainFinishesWhatIsLeft();
    void trashBoxAsksOnceAndRowsTell();
    void soundKeepsWithinTheSource();
    // Each _data slot feeds rows to the slot of the same name, which QtTest then runs once per
    // row.
    void outputFolderTroubleIsListed_data();
    void outputFolderTroubleIsListed();
    void awkwardNamesConvert();
    void damagedSourcesAreNamedOrConverted();
    void shortMp4sAreNamed_data();
    void shortMp4sAreNamed();
    void wholeSourcesAreConverted_data();
    void wholeSourcesAreConverted();
};

void TestRealConversion::startAgainFinishesWhatIsLeft()
{
    // Every test points the window at the system ffmpeg through this variable before it builds its
    // Window.
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("clip.avi"));
    QVERIFY(QFile::copy(noiseAvi(), clip));
    // An empty output folder puts the MP4 beside its source, which is why clip.mp4 is looked for
    // in the same temporary folder.
    Window window({clip}, QString());
    window.startConverting();
    QCOMPARE(window.form.fileList().rowState(1).kind, RowState::Kind::Converted);
    const QString mp4 = folder.filePath(QStringLiteral("clip.mp4"));
    // The modification time is kept so the skipped run can be shown to leave this MP4 untouched.
    const QDateTime made = QFileInfo(mp4).lastModified();

    // All converted and nothing to skip by: Start asks first, and No converts nothing.
    window.startConverting();
    QCOMPARE(window.dialogs.texts(ScriptedDialogs::Shown::Question),
             QStringList{QStringLiteral("Every file in the list is converted already. Convert them all again?")});
    QCOMPARE(window.dialogs.shown.last().detail, QStringLiteral("No")); // Enter must not redo all the work
    // The only message is still the first run's, so answering No ends the second run without any
    // summary.
    QCOMPARE(window.dialogs.messages().size(), 1);

    // With the box ticked, the file's own whole MP4 is proof enough: it is left as it is. The
    // window, never shown, tells the end in a notification too, skipped file included.
    NotificationRecorder desktop;
    // Set before the box is clicked and Start is pressed, so the notification of that run lands in
    // the recorder.
    window.form.setDesktopSession(&desktop);
    // The click also stores the choice; the last check reads SkipConverted back as True.
    window.form.skipConvertedCheck->click();
    window.startConverting();
    QCOMPARE(desktop.bodies,
             QStringList{QStringLiteral("Converted: 0. In part: 0. Not converted: 0. Skipped as converted before: 1.")});
    // The recorded summary ends with the folder twice, split by a bar, each time with a trailing
    // slash.
    QCOMPARE(window.dialogs.summaries.last(),
             QStringLiteral("Converted: 0. In part: 0. Not converted: 0. Skipped as converted before: 1. The MP4 files are in ")
                 + folder.path() + QStringLiteral("/|") + folder.path() + QLatin1Char('/'));
    QCOMPARE(window.form.fileList().rowState(1).kind, RowState::Kind::Skipped);
    // An equal time means the skip did not rewrite the MP4.
    QCOMPARE(QFileInfo(mp4).lastModified(), made);
    QCOMPARE(window.settings.stored(QStringLiteral("SkipConverted")).toString(), QStringLiteral("True"));
}

void TestRealConversion::trashBoxAsksOnceAndRowsTell()
{
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir folder;
    // Under the freedesktop trash layout, $XDG_DATA_HOME/Trash/files receives trashed files, so
    // the AVI lands inside the temporary folder where the test can look for it.
    const ScopedVariable dataHome("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("data"))));
    const QString clip = folder.filePath(QStringLiteral("clip.avi"));
    QVERIFY(QFile::copy(noiseAvi(), clip));
    Window window({clip}, QString());
    // Counts the questions shown so far and is read again at each call.
    const auto questions = [&] { return window.dialogs.texts(ScriptedDialogs::Shown::Question).size(); };

    // The first tick asks what it does; No leaves the box unticked, and the next tick asks again.
    window.form.trashSourceCheck->click();
    QVERIFY(!window.form.trashSourceCheck->isChecked());
    QCOMPARE(window.dialogs.texts(ScriptedDialogs::Shown::Question), QStringList{OutputOptions::trashSourceQuestion()});
    QCOMPARE(window.dialogs.shown.last().detail, QStringLiteral("No"));
    // Queues a Yes for the next question only.
    window.dialogs.yesNoAnswers.enqueue(true);
    window.form.trashSourceCheck->click();
    QVERIFY(window.form.trashSourceCheck->isChecked());
    // Once agreed, ticking again asks nothing.
    window.form.trashSourceCheck->click();
    window.form.trashSourceCheck->click();
    QVERIFY(window.form.trashSourceCheck->isChecked());
    QCOMPARE(questions(), 2);
    QCOMPARE(window.settings.stored(QStringLiteral("TrashSource")).toString(), QStringLiteral("True"));

    window.startConverting();
    const RowState state = window.form.fileList().rowState(1);
    QCOMPARE(state.kind, RowState::Kind::Converted);
    // The row's text names both the MP4 written and where the AVI went.
    QCOMPARE(RowStates::text(state), QStringLiteral("Converted: clip.mp4, AVI in the trash"));
    QVERIFY(!QFileInfo::exists(clip));
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("data/Trash/files/clip.avi"))));
    // The size is formatted with the default locale (C, set in initTestCase), at one decimal in SI
    // units, as the summary writes it.
    QVERIFY2(window.dialogs.summaries.last().contains(
                 QStringLiteral("AVI files moved to the trash: 1 (")
                 + QLocale().formattedDataSize(QFileInfo(folder.filePath(QStringLiteral("data/Trash/files/clip.avi"))).size(), 1,
                                               QLocale::DataSizeSIFormat)
                 + QStringLiteral("); the space comes free when the trash is emptied.")),
             qPrintable(window.dialogs.summaries.last()));
}

void TestRealConversion::sameNamedSourcesInTheWindow()
{
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir cards;
    QTemporaryDir out;
    QStringList sources;
    // Two folders hold sources with the same file name, so both MP4s compete for one output name.
    for (const char* card : {"cardA", "cardB"}) {
        QVERIFY(QDir(cards.path()).mkdir(QString::fromLatin1(card)));
        sources << cards.filePath(QString::fromLatin1(card) + QStringLiteral("/MVI_0001.AVI"));
        QVERIFY(QFile::copy(noiseAvi(), sources.last()));
    }
    // An MP4 of an earlier run is replaced, not a reason for another name.
    QFile earlier(out.filePath(QStringLiteral("MVI_0001.mp4")));
    // An empty file under the first output name stands for that earlier run's MP4.
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    Window window(sources, out.path());
    window.startConverting();
    // The run ends with a plain Done: neither the name clash nor the existing file is reported.
    QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
    // entryList sorts by name, and a space sorts before a dot, so the (2) output comes first. One
    // output replaced the empty file and the other took the suffix.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("MVI_0001 (2).mp4"), QStringLiteral("MVI_0001.mp4")}));
    // Every output, including the one that replaced the empty file, must be a whole MP4.
    for (const QString& name : QDir(out.path()).entryList(QDir::Files))
        QVERIFY(Mp4Check::isCompleteMp4(out.filePath(name)));
}

void TestRealConversion::realConverterEndToEnd()
{
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir sources;
    const QString a = sources.filePath(QStringLiteral("noise.avi"));
    const QString b = sources.filePath(QStringLiteral("pattern with audio.avi"));
    const QString empty = sources.filePath(QStringLiteral("empty.avi"));
    QVERIFY(QFile::copy(noiseAvi(), a));
    QVERIFY(VideoFixtures::makeAvi(b, QStringLiteral("mjpeg"), true, 2));
    // A zero-byte AVI whose bitrate cannot be read; it is reported, not converted.
    QFile(empty).open(QIODevice::WriteOnly);
    // Checksums are taken before the runs to show that no source is altered.
    const QByteArray checksumA = VideoFixtures::checksum(a);
    const QByteArray checksumB = VideoFixtures::checksum(b);
    // The message expected when only the empty file fails: Done, the unreadable heading, its path
    // and then kRequest.
    const QString unreadableText = QStringLiteral("Done.\r\n\r\nCould not read bitrate in files: \r\n\r\n") + empty + kRequest;

    QTemporaryDir out;
    {
        // The output folder is given with a trailing slash, which the run must accept like a plain
        // path.
        Window window({a, empty, b}, out.path() + QLatin1Char('/'), 50);
        window.startConverting();
        // No error dialog appears; the empty file is reported only inside the Done message.
        QCOMPARE(window.dialogs.errors(), QStringList());
        QCOMPARE(window.dialogs.messages(), QStringList{unreadableText});
    }
    // Only two MP4s exist, because the empty source yields none.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("noise.mp4"), QStringLiteral("pattern with audio.mp4")}));
    // Nothing but the outputs was written: the reports are gone once read.
    QCOMPARE(QDir(sources.path()).entryList(QDir::Files).size(), 3);
    // The per-user working folder under the Scene's temporary path, named with the numeric user
    // id, must hold no files, hidden ones included.
    QCOMPARE(
        QDir(m_temp.path() + QStringLiteral("/clipwend-") + QString::number(::getuid())).entryList(QDir::Files | QDir::Hidden),
        QStringList());
    // The noise needs every bit it gets, so its video bitrate shows the target: half of the source's.
    const auto noise = VideoFixtures::describe(out.filePath(QStringLiteral("noise.mp4")));
    QVERIFY(noise.value(QStringLiteral("format_name")).contains(QStringLiteral("mp4")));
    QCOMPARE(noise.value(QStringLiteral("codec_name")), QStringLiteral("h264"));
    // Half of 1725 gives 862.5 kb/s, and the bounds below allow half again either way, so anything
    // from 431.25 to 1293.75 kb/s passes.
    const double target = 1725 / 2.0; // kb/s
    // bit_rate is in bits per second; dividing by 1000 gives kb/s to compare with the target.
    const double actual = noise.value(QStringLiteral("bit_rate")).toDouble() / 1000;
    QVERIFY2(actual > 0.5 * target && actual < 1.5 * target, qPrintable(QString::number(actual)));
    QVERIFY(VideoFixtures::describe(out.filePath(QStringLiteral("pattern with audio.mp4")))
                .value(QStringLiteral("format_name"))
                .contains(QStringLiteral("mp4")));

    // Beside the sources; an MP4 source would be its own output and is left alone.
    const QString mp4Source = sources.filePath(QStringLiteral("earlier.mp4"));
    // A copy of a converted MP4 serves as a source whose output name would be its own name.
    QVERIFY(QFile::copy(out.filePath(QStringLiteral("noise.mp4")), mp4Source));
    const QByteArray checksumMp4 = VideoFixtures::checksum(mp4Source);
    {
        // With no output folder each MP4 goes beside its source, so earlier.mp4 maps onto itself.
        Window window({a, empty, b, mp4Source}, QString(), 50);
        window.startConverting();
        // The message is the earlier one plus a second section that lists the MP4 source with the
        // reason it was refused.
        QCOMPARE(window.dialogs.messages(),
                 QStringList{
                     unreadableText + QStringLiteral("\r\n\r\nCould not convert files: ")
                     + unconverted(mp4Source,
                                   QStringLiteral("The output ") + mp4Source + QStringLiteral(" would replace a source file."))});
    }
    // This time the outputs sit in the sources folder.
    for (const QString& name : {QStringLiteral("noise.mp4"), QStringLiteral("pattern with audio.mp4")})
        QVERIFY(
            VideoFixtures::describe(sources.filePath(name)).value(QStringLiteral("format_name")).contains(QStringLiteral("mp4")));
    // All three sources are unchanged, and the empty file is still zero bytes.
    QCOMPARE(VideoFixtures::checksum(a), checksumA);
    QCOMPARE(VideoFixtures::checksum(b), checksumB);
    QCOMPARE(VideoFixtures::checksum(mp4Source), checksumMp4);
    QCOMPARE(QFileInfo(empty).size(), 0);
}

void TestRealConversion::outputFolderTroubleIsListed_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("reasonEnd");
    // Each row names how the output folder fails and how the reason must end, which is the
    // system's error text for that failure.
    QTest::newRow("deleted during the run") << "deleted"
                                            << ": No such file or directory";
    QTest::newRow("read-only") << "read-only"
                               << ": Permission denied";
    QTest::newRow("output name taken by a folder") << "folder"
                                                   << ": Is a directory";
}

void TestRealConversion::outputFolderTroubleIsListed()
{
    QFETCH(QString, trouble);
    QFETCH(QString, reasonEnd);
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir out;
    const QString output = out.filePath(QStringLiteral("noise.mp4"));
    if (trouble == QLatin1String("read-only")) {
        // A root process ignores the folder's mode and would write anyway, so this row is skipped
        // there.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders; the other rows cover a folder that cannot be written");
        // Mode 0555 lets the folder be read and entered but not written.
        QVERIFY(::chmod(out.path().toLocal8Bit().constData(), 0555) == 0);
    } else if (trouble == QLatin1String("folder")) {
        // A folder takes the output's exact name, so the MP4 cannot be created at that path.
        QVERIFY(QDir().mkdir(output));
    }
    Window window({noiseAvi()}, out.path(), 50);
    if (trouble == QLatin1String("deleted")) {
        // Gone after the folder check, before the first file's turn (start-up has run by now, and
        // it lets events through too).
        QTimer::singleShot(0, this, [&] { QVERIFY(QDir(out.path()).removeRecursively()); });
    }
    window.startConverting();
    ::chmod(out.path().toLocal8Bit().constData(), 0755);
    const QStringList messages = window.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    // The failed source's path comes first, followed by a line break, and then the reason, whose
    // end each row checks.
    const QString prefix = QStringLiteral("Done.\r\n\r\nCould not convert files: \r\n\r\n") + noiseAvi() + QStringLiteral("\r\n");
    QVERIFY2(messages.first().startsWith(prefix) && messages.first().endsWith(reasonEnd), qPrintable(messages.first()));
}

void TestRealConversion::soundKeepsWithinTheSource()
{
    // The real converter behind a script that writes down each command line it is given.
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("calls.log"));
    const QString logging = folder.filePath(QStringLiteral("logging-ffmpeg"));
    QFile script(logging);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script appends each argument on its own line to the log, then runs the system ffmpeg
    // with the same arguments, so the conversion itself is unchanged.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >>'" + QFile::encodeName(log) + "'\nexec /usr/bin/ffmpeg \"$@\"\n");
    script.close();
    // Without the execute bit the script could not be started as the converter.
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    qputenv("CLIPWEND_FFMPEG", QFile::encodeName(logging));
    // Uncompressed mono sound: 705 kb/s in the source, far above what the converter gives mono.
    const QString source = folder.filePath(QStringLiteral("with sound.avi"));
    QVERIFY(VideoFixtures::makeAvi(source, QStringLiteral("mjpeg"), true));
    Window window({source}, QString());
    window.startConverting();
    QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
    QVERIFY(Mp4Check::isCompleteMp4(folder.filePath(QStringLiteral("with sound.mp4"))));

    QFile calls(log);
    QVERIFY(calls.open(QIODevice::ReadOnly));
    // Splitting on newlines gives one entry per argument, across all the calls the run made.
    const QStringList arguments = QString::fromUtf8(calls.readAll()).split(QLatin1Char('\n'));
    // In ffmpeg, -b:a:0 sets the bitrate of the first audio output stream; the value after it is
    // the cap the window chose.
    const qsizetype cap = arguments.indexOf(QStringLiteral("-b:a:0"));
    // A result above zero rules out a missing flag (-1) as well as the flag being the very first
    // line.
    QVERIFY(cap > 0);
    QCOMPARE(arguments.value(cap + 1), QStringLiteral("69k")); // the converter's own rate for mono
}

void TestRealConversion::awkwardNamesConvert()
{
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir folder;
    // Names with spaces, quotes, shell substitutions and separators, percent signs, a leading dash
    // and non-ASCII letters. Each must convert under its own name, and none may create a file
    // called pwned.
    const QStringList names{QStringLiteral("my holiday.avi"),
                            QStringLiteral("say \"hi\" it's.avi"),
                            QStringLiteral("$(touch pwned).avi"),
                            QStringLiteral("`touch pwned`.avi"),
                            QStringLiteral("a; touch pwned.avi"),
                            QStringLiteral("100% %d.avi"),
                            QStringLiteral("-y.avi"),
                            QStringLiteral("Überraschung 東京.avi")};
    QStringList sources;
    for (const QString& name : names) {
        sources.append(folder.filePath(name));
        QVERIFY(QFile::copy(noiseAvi(), sources.last()));
    }
    // A name that is not UTF-8 reaches the converter, and names its MP4, byte for byte.
    const QByteArray latin1Name = QFile::encodeName(folder.path()) + "/caf\xe9.avi";
    QVERIFY(QFile::copy(noiseAvi(), folder.filePath(QStringLiteral("plain-copy"))));
    // The file is copied under a plain name and renamed through the C call, so the name on disk is
    // exactly these bytes.
    QCOMPARE(::rename(QFile::encodeName(folder.filePath(QStringLiteral("plain-copy"))).constData(), latin1Name.constData()), 0);
    // NativeNames::decode gives the QString form of those bytes that the window is handed.
    sources.append(NativeNames::decode(latin1Name));
    Window window(sources, QString(), 20);
    window.startConverting();
    // The single dialog is the Done message; no name produced a warning or error.
    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
    for (const QString& name : names) {
        // chopped(4) removes ".avi" before ".mp4" is added.
        const QString mp4 = folder.filePath(name.chopped(4) + QStringLiteral(".mp4"));
        QVERIFY2(VideoFixtures::describe(mp4).value(QStringLiteral("codec_name")) == QLatin1String("h264"), qPrintable(mp4));
    }
    struct stat converted {};
    // stat looks the MP4 up by raw bytes, so only a name written byte for byte matches.
    QCOMPARE(::stat((QFile::encodeName(folder.path()) + "/caf\xe9.mp4").constData(), &converted), 0);
    QVERIFY(converted.st_size > 0);
    // No pwned file in the sources folder or in the working directory shows that no part of any
    // name ran as a command.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("pwned"))));
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
}

void TestRealConversion::damagedSourcesAreNamedOrConverted()
{
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir folder;
    const QString truncated = folder.filePath(QStringLiteral("truncated.avi"));
    const QString text = folder.filePath(QStringLiteral("notes.avi"));
    const QString directory = folder.filePath(QStringLiteral("folder.avi"));
    const QString missing = folder.filePath(QStringLiteral("gone.avi"));
    QFile whole(noiseAvi());
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile cut(truncated);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // Only the first half of the whole source's bytes is kept, rounded down for an odd size.
    cut.write(whole.read(whole.size() / 2));
    cut.close();
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    // Text shaped like a line of converter output, in a file named .avi; the run still lists it as
    // unreadable.
    notes.write("Duration: 00:00:02.00, start: 0.000000, bitrate: 1047 kb/s\n");
    notes.close();
    QVERIFY(QDir().mkdir(directory));
    const QByteArray before = VideoFixtures::checksum(truncated);

    // missing is never created, and directory is a folder, so neither of them has a bitrate to
    // read.
    Window window({text, truncated, directory, missing}, QString());
    window.startConverting();
    QCOMPARE(window.dialogs.errors(), QStringList());
    // A truncated file still has a readable header: the converter makes what it can of it, and
    // that MP4 is kept, but it is named as no whole copy of its source.
    QCOMPARE(window.dialogs.messages().size(), 1);
    const QString message = window.dialogs.messages().first();
    // The three unreadable sources are listed in the order they were given, without the truncated
    // one.
    const QString unreadable = QStringLiteral("Done.\r\n\r\nCould not read bitrate in files: \r\n\r\n") + text
        + QStringLiteral("\r\n\r\n") + directory + QStringLiteral("\r\n\r\n") + missing + kRequest;
    QVERIFY2(message.startsWith(unreadable
                                + QStringLiteral("\r\n\r\nConverted only in part (their MP4 files are shorter "
                                                 "than the sources): \r\n\r\n")
                                + truncated + QStringLiteral("\r\n")),
             qPrintable(message));
    // The two counts are the kept size, whole.size() / 2, and the full size of the noise file.
    QVERIFY2(message.endsWith(QStringLiteral(" s of 2.0 s; the file is cut short: it holds %1 of %2 bytes")
                                  .arg(whole.size() / 2)
                                  .arg(whole.size())),
             qPrintable(message));
    QVERIFY(VideoFixtures::describe(folder.filePath(QStringLiteral("truncated.mp4")))
                .value(QStringLiteral("format_name"))
                .contains(QStringLiteral("mp4")));
    // Converting the truncated file leaves its bytes exactly as they were.
    QCOMPARE(VideoFixtures::checksum(truncated), before);
}

void TestRealConversion::shortMp4sAreNamed_data()
{
    QTest::addColumn<QString>("damage"); // "none", "cut" (keepPercent kept), "zeroed" (30 % of the middle)
    QTest::addColumn<int>("keepPercent");
    QTest::addColumn<QString>("reasonEnd"); // empty: converted whole
    const QString cutShort = QStringLiteral("; the file is cut short: it holds %1 of %2 bytes");
    QTest::newRow("whole") << "none" << 100 << QString();
    QTest::newRow("cut at half") << "cut" << 50 << cutShort;
    // What is left plays nearly as long as the whole, but the file itself says it is not all there.
    QTest::newRow("cut to 95 %") << "cut" << 95 << cutShort;
    // Zeroing keeps the file's full length, so the reason reports damage against the 10.0 s
    // duration rather than a cut.
    QTest::newRow("zeroed middle") << "zeroed" << 100 << QStringLiteral(" s of 10.0 s; the source is damaged");
}

void TestRealConversion::shortMp4sAreNamed()
{
    QFETCH(QString, damage);
    QFETCH(int, keepPercent);
    QFETCH(QString, reasonEnd);
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("clip.avi"));
    // The 10 passed here matches the 10.0 s named in the zeroed row's reason.
    QVERIFY(VideoFixtures::makeAvi(source, QStringLiteral("mpeg4"), false, 10));
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    if (damage == QLatin1String("cut"))
        QVERIFY(file.resize(size * keepPercent / 100));
    if (damage == QLatin1String("zeroed")) {
        // The zeros cover 30 % of the file starting at 35 %, so they span 35 % to 65 %: the
        // middle.
        QVERIFY(file.seek(size * 35 / 100));
        file.write(QByteArray(size * 30 / 100, '\0'));
    }
    file.close();

    Window window({source}, QString());
    window.startConverting();
    const QString mp4 = folder.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(Mp4Check::isCompleteMp4(mp4)); // kept either way: it is the most the source gives
    if (reasonEnd.isEmpty()) {
        // A whole source gives a plain Done, so there is nothing more to check.
        QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
        return;
    }
    const QString message = window.dialogs.messages().value(0);
    QVERIFY2(
        message.startsWith(QStringLiteral("Done.\r\n\r\nConverted only in part (their MP4 files are shorter than the sources): "
                                          "\r\n\r\n")
                           + source + QStringLiteral("\r\n")),
        qPrintable(message));
    if (damage == QLatin1String("cut"))
        reasonEnd = reasonEnd.arg(size * keepPercent / 100).arg(size);
    QVERIFY2(message.endsWith(reasonEnd), qPrintable(message));
}

// Sources that decode whole, which their main header or their dropped frames once made look
// damaged: players and the converter go by the stream headers, and a dropped frame holds no
// picture to lose.
void TestRealConversion::wholeSourcesAreConverted_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sound only, MS ADPCM") << "sound only";
    QTest::newRow("main header counts twice the frames") << "150 frames";
    QTest::newRow("last 3 s dropped frames") << "dropped";
    QTest::newRow("DivX with MP3 counted in bytes at a quarter of its rate") << "mp3 in bytes";
}

void TestRealConversion::wholeSourcesAreConverted()
{
    QFETCH(QString, kind);
    qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("clip.avi"));
    if (kind == QLatin1String("sound only")) {
        QVERIFY(AviFixtures::makeAudioOnlyAvi(source, QStringLiteral("adpcm_ms"), 4));
    } else if (kind == QLatin1String("mp3 in bytes")) {
        // The sound is then counted in bytes, patched into the bytes and written back.
        QVERIFY(AviFixtures::makeMp3Avi(source, true, 3));
        QByteArray avi = AviFixtures::bytes(source);
        QVERIFY(AviFixtures::countSoundInBytes(avi, 4));
        QVERIFY(AviFixtures::write(source, avi));
    } else {
        QVERIFY(VideoFixtures::makeAvi(source, QStringLiteral("mjpeg"), false, kind == QLatin1String("dropped") ? 6 : 3));
        QByteArray avi = AviFixtures::bytes(source);
        if (kind == QLatin1String("dropped"))
            AviFixtures::dropLastFrames(avi, 75);
        else
            AviFixtures::put32(avi, AviFixtures::body(avi, "avih") + AviFixtures::kTotalFrames, 150);
        QVERIFY(AviFixtures::write(source, avi));
    }

    Window window({source}, QString());
    window.startConverting();
    // Done alone means the source was listed neither as converted in part nor as unreadable.
    QCOMPARE(window.dialogs.messages(), QStringList{QStringLiteral("Done.")});
    QVERIFY(Mp4Check::isCompleteMp4(folder.filePath(QStringLiteral("clip.mp4"))));
}

// QTEST_MAIN creates the application and runs every slot, and the moc include is needed because
// the Q_OBJECT class sits in this .cpp file.
QTEST_MAIN(TestRealConversion)
#include "test_realconversion.moc"
