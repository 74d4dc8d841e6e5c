#include "common/MainPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textRoutines_data();
    void textRoutines();
    void existenceTests();
    void deleteQuietly();
};

void TestPaths::textRoutines_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("folder of a file") << "folder" << "/videos/clip.avi" << "/videos/";
    QTest::newRow("folder of a bare name") << "folder" << "clip.avi" << "";
    QTest::newRow("folder of the root") << "folder" << "/" << "/";
    QTest::newRow("name of a file") << "name" << "/videos/clip.avi" << "clip.avi";
    QTest::newRow("name of a folder path") << "name" << "/videos/" << "";
    QTest::newRow("name of a bare name") << "name" << "clip.avi" << "clip.avi";
    QTest::newRow("strip empty") << "strip" << "" << "";
    QTest::newRow("strip extension") << "strip" << "/videos/clip.avi" << "/videos/clip";
    QTest::newRow("strip only the last of two dots") << "strip" << "/v/clip.old.avi" << "/v/clip.old";
    QTest::newRow("strip keeps a leading-dot name") << "strip" << ".hidden" << ".hidden";
    QTest::newRow("strip without a dot") << "strip" << "/videos/clip" << "/videos/clip";
    QTest::newRow("strip cuts at a folder's dot") << "strip" << "/my.videos/clip" << "/my";
    QTest::newRow("collapse a pair") << "collapse" << "/out//clip.mp4" << "/out/clip.mp4";
    QTest::newRow("collapse three to two") << "collapse" << "a///b" << "a//b";
    QTest::newRow("collapse four to two") << "collapse" << "a////b" << "a//b";
    QTest::newRow("collapse leading run") << "collapse" << "///srv//x" << "/srv/x";
    QTest::newRow("collapse root join") << "collapse" << "//a.avi" << "/a.avi";
    QTest::newRow("collapse nothing to do") << "collapse" << "rel/a.avi" << "rel/a.avi";
}

void TestPaths::textRoutines()
{
    QFETCH(QString, routine);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString actual;
    if (routine == QLatin1String("folder"))
        actual = Main::GetFolderPart(input);
    else if (routine == QLatin1String("name"))
        actual = Main::GetFileNamePart(input);
    else if (routine == QLatin1String("strip"))
        actual = Main::StripExtension(input);
    else
        actual = Main::CollapseBackslashes(input);
    QCOMPARE(actual, expected);
}

void TestPaths::existenceTests()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a b.avi"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    QVERIFY(Main::FileExists(file));
    QVERIFY(Main::FileExists(dir.path())); // a folder counts as existing
    QVERIFY(!Main::FileExists(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(!Main::FileExists(QString()));

    QVERIFY(Main::FolderExists(dir.path()));
    QVERIFY(!Main::FolderExists(file));
    QVERIFY(!Main::FolderExists(dir.filePath(QStringLiteral("missing"))));
}

void TestPaths::deleteQuietly()
{
    QTemporaryDir dir;
    for (const char* name : {"a.txt", "b.txt", "keep.dat"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Main::DeleteFileQuietly(dir.filePath(QStringLiteral("missing.txt"))); // nothing to delete, nothing said
    Main::DeleteFileQuietly(dir.filePath(QStringLiteral("*.txt")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.dat")});
    Main::DeleteFileQuietly(dir.filePath(QStringLiteral("keep.dat")));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestPaths)
#include "test_paths.moc"
