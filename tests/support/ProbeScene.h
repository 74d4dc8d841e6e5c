#pragma once

#include "VideoFixtures.h"
#include "convert/ConverterWait.h"
#include "convert/WorkFolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Where a bitrate probe runs: TEMP as the work folder's only base, whatever the session, the work
// folder prepared there, a clean AVI of the real converter's, and a progress bar that remembers.
// A test class derives from it and calls prepare() from initTestCase().
class ProbeScene {
protected:
    void prepare()
    {
        // The work folder's base is given through TEMP alone, whatever the session around the test.
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("TMPDIR");
        qputenv("TEMP", m_temp.path().toLocal8Bit());
        const Expected<QString> work = WorkFolder::prepare();
        QVERIFY2(work, qPrintable(work ? QString() : work.failure().description()));
        m_work = *work;
        QVERIFY(VideoFixtures::makeAvi(path(QStringLiteral("clean.avi"))));
    }

    QString path(const QString& name) const { return m_data.filePath(name); }

    // What the real converter says the overall bitrate is, in whole kilobits per second.
    static int reportedKilobits(const QString& path)
    {
        return int(VideoFixtures::probedValue(path, QStringLiteral("format=bit_rate")).toLongLong() / 1000);
    }

    QTemporaryDir m_temp;
    QTemporaryDir m_data;
    QString m_work;
    ConverterWait m_wait;
};
