/*
 * Tests the path helpers on their own. One data table, keyed by routine, drives the text routines
 * for a path's folder, name, extension and separator runs. The existence checks run against a
 * temporary folder, and native-name decoding is checked to give back exactly the bytes it was
 * given. The last test creates a file whose name is not UTF-8 through the C library, reaches it
 * only through the decoded name, and removes it itself.
 */
#include "common/NativeNames.h"
#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

// Each _data slot fills the table that QtTest runs its same-named test over, once per row.
class TestPaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textRoutines_data();
    void textRoutines();
    void existenceTests();
    void nativeNamesRoundTrip_data();
    void nativeNamesRoundTrip();
    void nonUtf8NameReachesTheFile();
};

void TestPaths::textRoutines_data()
{
    // routine picks the Paths function that textRoutines calls; any word other than folder, name
    // or strip falls through to collapseSeparators.
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // folderPart keeps the trailing separator, a bare name has an empty folder, and the root stays
    // the root.
    QTest::newRow("folder of a file") << "folder"
                                      << "/videos/clip.avi"
                                      << "/videos/";
    QTest::newRow("folder of a bare name") << "folder"
                                           << "clip.avi"
                                           << "";
    QTest::newRow("folder of the root") << "folder"
                                        << "/"
                                        << "/";
    QTest::newRow("name of a file") << "name"
                                    << "/videos/clip.avi"
                                    << "clip.avi";
    // fileNamePart takes what follows the last separator, so a path ending in one has an empty
    // name.
    QTest::newRow("name of a folder path") << "name"
                                           << "/videos/"
                                           << "";
    QTest::newRow("name of a bare name") << "name"
                                         << "clip.avi"
                                         << "clip.avi";
    QTest::newRow("strip empty") << "strip"
                                 << ""
                                 << "";
    QTest::newRow("strip extension") << "strip"
                                     << "/videos/clip.avi"
                                     << "/videos/clip";
    QTest::newRow("strip only the last of two dots") << "strip"
                                                     << "/v/clip.old.avi"
                                                     << "/v/clip.old";
    // A dot at the very start is not taken as an extension, but otherwise stripExtension cuts at
    // the last dot anywhere in the text, even one in a folder's name, as the row with /my.videos
    // shows.
    QTest::newRow("strip keeps a leading-dot name") << "strip"
                                                    << ".hidden"
                                                    << ".hidden";
    QTest::newRow("strip without a dot") << "strip"
                                         << "/videos/clip"
                                         << "/videos/clip";
    QTest::newRow("strip cuts at a folder's dot") << "strip"
                                                  << "/my.videos/clip"
                                                  << "/my";
    // These rows pin the exact behaviour: a pair becomes one separator, inner runs of three or
    // four become two, and a leading run of three becomes one.
    QTest::newRow("collapse a pair") << "collapse"
                                     << "/out//clip.mp4"
                                     << "/out/clip.mp4";
    QTest::newRow("collapse three to two") << "collapse"
                                           << "a///b"
                                           << "a//b";
    QTest::newRow("collapse four to two") << "collapse"
                                          << "a////b"
                                          << "a//b";
    QTest::newRow("collapse leading run") << "collapse"
                                          << "///srv//x"
                                          << "/srv/x";
    QTest::newRow("collapse root join") << "collapse"
                                        << "//a.avi"
                                        << "/a.avi";
    QTest::newRow("collapse nothing to do") << "collapse"
                                            << "rel/a.avi"
                                            << "rel/a.avi";
}

void TestPaths::textRoutines()
{
    QFETCH(QString, routine);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString actual;
    if (routine == QLatin1String("folder"))
        actual = Paths::folderPart(input);
    else if (routine == QLatin1String("name"))
        actual = Paths::fileNamePart(input);
    else if (routine == QLatin1String("strip"))
        actual = Paths::stripExtension(input);
    else
        actual = Paths::collapseSeparators(input);
    QCOMPARE(actual, expected);
}

void TestPaths::existenceTests()
{
    // QTemporaryDir removes the folder and the file in it when it goes out of scope.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a b.avi"));
    QFile f(file);
    // The file is left empty; only its existence is checked.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    QVERIFY(Paths::fileExists(file));
    QVERIFY(Paths::fileExists(dir.path())); // a folder counts as existing
    QVERIFY(!Paths::fileExists(dir.filePath(QStringLiteral("missing"))));
    // An empty path counts as not existing.
    QVERIFY(!Paths::fileExists(QString()));

    QVERIFY(Paths::folderExists(dir.path()));
    // Unlike fileExists, folderExists is false for a regular file.
    QVERIFY(!Paths::folderExists(file));
    QVERIFY(!Paths::folderExists(dir.filePath(QStringLiteral("missing"))));
}

void TestPaths::nativeNamesRoundTrip_data()
{
    // bytes is a raw path as the file system holds it; escaped says whether decoding had to mark
    // bytes that are not well-formed UTF-8.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("escaped");

    // Only the first two rows are well-formed UTF-8; every other row holds the malformed form its
    // row name gives, and each must still come back byte for byte.
    QTest::newRow("ascii") << QByteArray("/videos/clip.avi") << false;
    QTest::newRow("utf-8 accents and emoji") << QByteArray("/v/caf\xc3\xa9 \xf0\x9f\x92\x80.avi") << false;
    QTest::newRow("latin-1 byte") << QByteArray("/v/caf\xe9.avi") << true;
    QTest::newRow("lone continuation byte") << QByteArray("/v/\x80x.avi") << true;
    QTest::newRow("truncated sequence at the end") << QByteArray("/v/a\xe2\x82") << true;
    QTest::newRow("overlong slash") << QByteArray("/v/\xc0\xaf.avi") << true;
    QTest::newRow("encoded surrogate") << QByteArray("/v/\xed\xb2\x80.avi") << true;
    QTest::newRow("beyond U+10FFFF") << QByteArray("/v/\xf4\x90\x80\x80.avi") << true;
}

void TestPaths::nativeNamesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, escaped);
    // Decoding must lose nothing: encode and nativePath on the decoded text both return the
    // original bytes.
    const QString text = NativeNames::decode(bytes);
    QCOMPARE(NativeNames::encode(text), bytes);
    QCOMPARE(Paths::nativePath(text), bytes);
    QCOMPARE(NativeNames::hasEscapedBytes(text), escaped);
    // For valid UTF-8 the decoded text equals QString::fromUtf8, so ordinary names show unchanged.
    if (!escaped)
        QCOMPARE(text, QString::fromUtf8(bytes));
}

void TestPaths::nonUtf8NameReachesTheFile()
{
    QTemporaryDir dir;
    // The file name is appended as raw bytes, the same name as the latin-1 byte row, so the full
    // path is not valid UTF-8.
    const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xe9.avi";
    // std::fopen takes the bytes directly, so the file exists under exactly that name without
    // passing through QString.
    FILE* raw = std::fopen(name.constData(), "w");
    QVERIFY(raw);
    std::fclose(raw);
    // fileExists gets only the decoded QString, so this passes only if the escaped bytes turn back
    // into the original name on the way to the file system.
    const QString decoded = NativeNames::decode(name);
    QVERIFY(Paths::fileExists(decoded));
    QVERIFY(!Paths::folderExists(decoded));
    QCOMPARE(::unlink(name.constData()), 0); // QTemporaryDir cannot name it to remove it
}

// The .moc include supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPaths)
#include "test_paths.moc"
