#pragma once

#include "convert/ProgressDisplay.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QtTest>
#include <functional>

// Test data for the conversion engine: tiny AVI files made by the real converter from its own
// test sources, instruction files for our fake converter, and a progress bar that remembers.
namespace VideoFixtures {

#ifdef FAKE_FFMPEG_PATH
// The fake converter built with the tests (tests/fakes/fake_ffmpeg.cpp), for the tests given it.
inline QString fakeConverter() { return QStringLiteral(FAKE_FFMPEG_PATH); }
#endif

// Makes a small AVI: codec "mpeg4", "mjpeg", "msmpeg4v2" ...; noise needs many bits, so the
// encoder's bitrate control shows in the result.
inline bool makeAvi(const QString& path, const QString& codec = QStringLiteral("mpeg4"), bool withAudio = false, int seconds = 1,
                    const QString& size = QStringLiteral("160x120"), bool noise = false)
{
    const QString video = noise
        ? QStringLiteral("nullsrc=s=%1:r=25:d=%2,geq=lum='random(1)*255':cb=128:cr=128").arg(size).arg(seconds)
        : QStringLiteral("testsrc2=s=%1:r=25:d=%2").arg(size).arg(seconds);
    QStringList args{QStringLiteral("-v"),
                     QStringLiteral("error"),
                     QStringLiteral("-y"),
                     QStringLiteral("-f"),
                     QStringLiteral("lavfi"),
                     QStringLiteral("-i"),
                     video};
    if (withAudio)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=d=%1").arg(seconds) << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le");
    args << QStringLiteral("-c:v") << codec << QStringLiteral("-b:v") << QStringLiteral("400k") << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// What ffprobe prints about a file with these options; empty when it cannot read the file.
inline QString ffprobe(const QStringList& options, const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  QStringList{QStringLiteral("-v"), QStringLiteral("error")} + options + QStringList{path});
    const bool read = ffprobe.waitForFinished(60000) && ffprobe.exitStatus() == QProcess::NormalExit && ffprobe.exitCode() == 0;
    return read ? QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed() : QString();
}

// One value ffprobe shows of a file, such as "format=duration"; empty when it cannot read it.
inline QString probedValue(const QString& path, const QString& entry)
{
    return ffprobe({QStringLiteral("-show_entries"), entry, QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1")}, path);
}

// What ffprobe says about a file: "format_name", "codec_name" and "bit_rate" of the first video
// stream.
inline QMap<QString, QString> describe(const QString& path)
{
    QMap<QString, QString> result;
    const QString described = ffprobe({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                       QStringLiteral("stream=codec_name,bit_rate:format=format_name"), QStringLiteral("-of"),
                                       QStringLiteral("default=nw=1")},
                                      path);
    for (const QString& line : described.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            result.insert(line.left(eq), line.mid(eq + 1));
    }
    return result;
}

// A "source" for the fake converter: the instructions it follows when given this file.
inline void writeInstructions(const QString& path, const QStringList& lines)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

inline QByteArray checksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The arguments of every call the fake received, one list per call.
inline QList<QStringList> fakeCalls(const QString& logPath)
{
    QList<QStringList> calls;
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray& line : log.readAll().split('\n'))
        if (!line.isEmpty())
            calls.append(QString::fromUtf8(line).split(QLatin1Char('\t')));
    return calls;
}

// A progress bar that remembers every text and value it was given.
class RecordingBar final : public ProgressDisplay {
public:
    QStringList texts;
    QList<double> values;
    std::function<void(const QString&)> onText;

    QString progressText() const override { return m_text; }
    void setProgressText(const QString& text) override
    {
        m_text = text;
        texts.append(text);
        if (onText)
            onText(text);
    }
    double progressValue() const override { return m_value; }
    void setProgressValue(double value) override
    {
        m_value = value;
        values.append(value);
    }
    void preset(const QString& text, double value)
    {
        m_text = text;
        m_value = value;
    }

private:
    QString m_text = QStringLiteral("Progress Bar");
    double m_value = 0;
};

} // namespace VideoFixtures
