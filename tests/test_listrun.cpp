/*
 * Runs the window's conversion on copies of a real AVI in a temporary folder, with the converter
 * path set in the environment, and then checks each row's state. A path listed twice gives a
 * single MP4, and both of its rows report it. Rows swapped just as the run starts keep the state
 * of their own file, not of the position they left.
 */
#include "WindowRun.h"

#include <QDir>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using WindowRun::Window;

// The list's rows during and after a window's run with the real converter: a state belongs to the
// row's file wherever the row is dragged, and a file listed twice is converted once.
class TestListRun : public QObject, private WindowRun::Scene {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepare(); }
    void init()
    {
        reset();
        // Set anew before every test, after reset has run, so each window built in a test gets
        // this converter path.
        qputenv("CLIPWEND_FFMPEG", "/usr/bin/ffmpeg");
    }
    void fileListedTwiceIsConvertedOnce();
    void rowsDraggedDuringARunKeepTheirStates();
};

void TestListRun::fileListedTwiceIsConvertedOnce()
{
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("clip.avi"));
    const QString other = folder.filePath(QStringLiteral("other.avi"));
    QVERIFY(QFile::copy(noiseAvi(), clip));
    QVERIFY(QFile::copy(noiseAvi(), other));
    // Rows are counted from 1 here: clip sits at rows 1 and 3, and other at row 2.
    Window window({clip, other, clip}, QString());
    // The checks follow at once, so the run has ended by the time this returns.
    window.startConverting();

    const QString mp4 = folder.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(QFile::exists(mp4));
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.mp4")}, QDir::Files),
             (QStringList{QStringLiteral("clip.mp4"), QStringLiteral("other.mp4")}));
    const FileListModel& list = window.form.fileList();
    // Both rows of the twice-listed clip report Converted and name the same clip.mp4.
    for (const int position : {1, 3}) {
        QCOMPARE(list.rowState(position).kind, RowState::Kind::Converted);
        QCOMPARE(list.rowState(position).output, mp4);
    }
    // The count says 2, not 3. After the bar comes the folder that is offered for opening.
    QCOMPARE(window.dialogs.summaries,
             QStringList{QStringLiteral("Converted: 2. In part: 0. Not converted: 0. The MP4 files are in ") + folder.path()
                         + QStringLiteral("/|") + folder.path() + u'/'});
}

void TestListRun::rowsDraggedDuringARunKeepTheirStates()
{
    QTemporaryDir folder;
    const QStringList clips{folder.filePath(QStringLiteral("a.avi")), folder.filePath(QStringLiteral("b.avi")),
                            folder.filePath(QStringLiteral("c.avi"))};
    for (const QString& clip : clips)
        QVERIFY(QFile::copy(noiseAvi(), clip));
    Window window(clips, QString());
    // One file at a time, so the files are converted one after another while the rows move.
    window.form.filesAtOnceSpin->setValue(1);
    // As the run starts, the user drags the first row to the end, past the others.
    QTimer::singleShot(0, this, [&] {
        // Swapping 1 with 2 and then 2 with 3 moves a to the bottom: a,b,c becomes b,a,c and then
        // b,c,a.
        window.form.fileList().swapRows(1, 2);
        window.form.fileList().swapRows(2, 3);
    });
    window.startConverting();

    const FileListModel& list = window.form.fileList();
    QCOMPARE(list.paths(), (QStringList{clips[1], clips[2], clips[0]}));
    // Each row's output shares its base name with that row's file, so no state stayed behind at
    // the row's old position.
    for (int position = 1; position <= 3; ++position) {
        QCOMPARE(list.rowState(position).kind, RowState::Kind::Converted);
        QCOMPARE(QFileInfo(list.rowState(position).output).completeBaseName(),
                 QFileInfo(list.rowText(position)).completeBaseName());
    }
}

QTEST_MAIN(TestListRun)
#include "test_listrun.moc"
