#pragma once

#include "RunEnd.h"
#include "ScriptedDialogs.h"
#include "TempSettings.h"
#include "VideoFixtures.h"
#include "app/ui/MainWindow.h"
#include "filelist/FileListModel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

// A conversion run of the main window as a user starts it, and the texts its final message is
// made of.
namespace WindowRun {

inline const QString kRequest =
    QStringLiteral("\r\n\r\nPlease check if they are common standard AVI files. Help (F1) says what to do about a "
                   "listed file.");

// The main window as a user meets it: settings in a fresh folder, boxes answered by script.
struct Window {
    TempSettings settings;
    ScriptedDialogs dialogs;
    MainWindow form;

    Window(const QStringList& sources, const QString& outputFolder, int quality = 100)
    {
        form.startUp();
        for (const QString& source : sources)
            form.fileList().addRow(source);
        if (outputFolder.isEmpty()) {
            form.saveBesideSourceOption->click();
        } else {
            form.saveToFolderOption->click();
            form.outputFolderEdit->setText(outputFolder);
        }
        form.qualitySlider->setValue(quality);
    }
    // Clicks "Start Converting" and waits for the run to end.
    void startConverting() { CLICK_START_AND_WAIT(form); }
};

inline QString unconverted(const QString& source, const QString& reason)
{
    return QStringLiteral("\r\n\r\n") + source + QStringLiteral("\r\n") + reason;
}

// What a run needs around it: TEMP as the work folder's only base, the fake converter and its call
// log, a noisy AVI. A test class derives from it and calls prepare() from initTestCase() and
// reset() from init().
class Scene {
protected:
    void prepare()
    {
        // The work folder's base is given through TEMP alone, whatever the session around the test.
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("TMPDIR");
        qputenv("TEMP", m_temp.path().toLocal8Bit());
        m_log = m_temp.filePath(QStringLiteral("fake-calls.txt"));
        qputenv("FAKE_FFMPEG_LOG", m_log.toLocal8Bit());
        QVERIFY(VideoFixtures::makeAvi(noiseAvi(), QStringLiteral("mpeg4"), false, 2, QStringLiteral("160x120"), true));
    }
    void reset()
    {
        qputenv("CLIPWEND_FFMPEG", VideoFixtures::fakeConverter().toLocal8Bit());
        QFile::remove(m_log);
    }

    QString path(const QString& name) const { return m_data.filePath(name); }
    QString noiseAvi() const { return m_data.filePath(QStringLiteral("noise.avi")); }

    QTemporaryDir m_temp;
    QTemporaryDir m_data;
    QString m_log;
};

} // namespace WindowRun
