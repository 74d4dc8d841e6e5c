/*
 * Tests how a folder add picks and orders names: the wildcard match and its byte prefilter, the
 * order of names in one folder, which files are left out, names whose bytes are not UTF-8, and
 * very long paths. Trees are made on disk by TempTree and walked by addTree into a RecordingRows.
 * The returned paths are relative to the tree's root and are compared with what each test expects.
 * Where order is not the point, both sides go through sorted, so only the set of names counts.
 */
#include "FolderAddRows.h"
#include "TempTree.h"
#include "common/NativeNames.h"
#include "common/Paths.h"
#include "filelist/FolderFiles.h"
#include "filelist/NameRules.h"

#include <QtTest>
#include <unistd.h>

using FolderAddRows::addTree;
using FolderAddRows::RecordingRows;

namespace {

// Sorts a copy, taken by value, in QStringList's default case-sensitive order, so two lists
// holding the same names compare equal whatever order addTree gave.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Which names a folder add takes and how it keeps them: the wildcard, the order of a folder's
// files, the names left out, names in any script or none, and paths near the length limit.
class TestAddFolderNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wildcards_data();
    void wildcards();
    void ntfsOrder();
    void manyFilesInOneFolder_data();
    void manyFilesInOneFolder();
    void fileRules();
    void oddFileNames();
    void everyFolderNameIsWalked_data();
    void everyFolderNameIsWalked();
    void deepTreesAreWalkedWhole();
};

// Matching ignores case, also outside ASCII. A star may stand for nothing, as in ".avi", and "*.*"
// needs no dot in the name. "?" needs exactly one character, so "a.avi" fails "a?.avi". An empty
// pattern matches nothing.
void TestAddFolderNames::wildcards_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("lower") << "clip.avi"
                           << "*.avi" << true;
    QTest::newRow("upper") << "CLIP.AVI"
                           << "*.avi" << true;
    QTest::newRow("mixed") << "Clip.Avi"
                           << "*.avi" << true;
    QTest::newRow("bare extension") << ".avi"
                                    << "*.avi" << true;
    QTest::newRow("two dots") << "a.b.avi"
                              << "*.avi" << true;
    QTest::newRow("longer extension") << "clip.avix"
                                      << "*.avi" << false;
    QTest::newRow("other extension") << "clip.avi.txt"
                                     << "*.avi" << false;
    QTest::newRow("no extension") << "avi"
                                  << "*.avi" << false;
    QTest::newRow("star dot star without dot") << "README"
                                               << "*.*" << true;
    QTest::newRow("question mark") << "a1.avi"
                                   << "a?.avi" << true;
    QTest::newRow("question mark needs one") << "a.avi"
                                             << "a?.avi" << false;
    QTest::newRow("non-ascii case") << QStringLiteral("\u00c9t\u00e9.avi") << QStringLiteral("\u00e9t\u00e9.*") << true;
    QTest::newRow("folds to ascii") << QStringLiteral("clip.\u212Avi") << "*.kvi" << true; // Kelvin sign
    QTest::newRow("non-ascii, other ending") << QStringLiteral("\u00e9t\u00e9.mp4") << "*.avi" << false;
    QTest::newRow("empty pattern") << "clip.avi"
                                   << "" << false;
}

void TestAddFolderNames::wildcards()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(FolderWalk::matchesWildcard(name, pattern), matches);
    // The byte look that spares decoding never turns away a name that matches.
    const FolderWalk::WildcardPattern compiled(pattern);
    QCOMPARE(compiled.matches(name), matches);
    // mayMatch may still say yes to a name that does not match, so it is only checked on the rows
    // that do.
    if (matches)
        QVERIFY(compiled.mayMatch(name.toUtf8()));
}

void TestAddFolderNames::ntfsOrder()
{
    QStringList names{"b.avi", "_x.avi", "A.avi", "a2.avi", "[1].avi", "C.avi"};
    // Compared upper-cased, "A.AVI" comes before "A2.AVI" because '.' (0x2E) is below '2' (0x32),
    // and "C.AVI" before "[1].AVI" because 'C' (0x43) is below '[' (0x5B).
    std::sort(names.begin(), names.end(), FolderWalk::ntfsNameLess);
    // Upper-cased: letters (0x41..) come before "[" and "_".
    QCOMPARE(names, (QStringList{"A.avi", "a2.avi", "b.avi", "C.avi", "[1].avi", "_x.avi"}));
}

void TestAddFolderNames::manyFilesInOneFolder_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("100") << 100;
    QTest::newRow("101") << 101;
    QTest::newRow("150") << 150;
    QTest::newRow("151") << 151;
}

void TestAddFolderNames::manyFilesInOneFolder()
{
    QFETCH(int, count);
    TempTree tree;
    QStringList made;
    // Zero-padded three-digit names (f000, f001, ...) sort in the order they are made, so made is
    // also the order filesInFolder must return.
    for (int i = 0; i < count; ++i)
        made << QStringLiteral("f%1.avi").arg(i, 3, 10, QLatin1Char('0'));
    tree.make(made + QStringList{"other.txt"});
    // valueOr({}) turns a failed listing into an empty list, which then fails the compare, since
    // count is never zero.
    QCOMPARE(FolderWalk::filesInFolder(tree.root(), "*.avi").valueOr({}), made);
    QCOMPARE(FolderWalk::filesInFolder(tree.root() + "/", "*.AVI").valueOr({}), made);
    // A folder that does not exist is no error: the result holds a value, and that value is an
    // empty list.
    const Expected<QStringList> missing = FolderWalk::filesInFolder(tree.path("missing"), "*.*");
    QVERIFY(missing);
    QCOMPARE(*missing, QStringList());
}

void TestAddFolderNames::fileRules()
{
    TempTree tree;
    // Besides the tilde and dot names, notes.txt and clip.avix fail the pattern. ".avi" matches
    // "*.avi" in wildcards, yet it is still left out here as a dot-file.
    tree.make({"x.avi", "~tmp.avi", ".hidden.avi", ".avi", "UPPER.AVI", "Mixed.Avi", "notes.txt", "clip.avix", "~folder/t.avi",
               ".dotfolder/d.avi"});
    // The expected order puts a folder's own files first, in ntfsNameLess order (MIXED, UPPER, X),
    // then its folders, with ".dotfolder" before "~folder" because '.' is below '~'.
    RecordingRows rows;
    // Tilde and dot-files are left out; folders named so are walked like any other.
    QCOMPARE(addTree(tree, tree.root(), "*.avi", rows),
             (QStringList{"Mixed.Avi", "UPPER.AVI", "x.avi", ".dotfolder/d.avi", "~folder/t.avi"}));
}

void TestAddFolderNames::oddFileNames()
{
    TempTree tree;
    const QStringList names{"new\nline.avi", "q\"uote.avi", "100%.avi", "-lead.avi", QStringLiteral("\u65e5\u672c.avi"),
                            "what?.avi",     "it's.avi"};
    for (const QString& name : names)
        tree.make({"in/" + name});
    tree.makeRawFile("in/bad\xfe.avi"); // not UTF-8: listed all the same, and its bytes survive
    RecordingRows rows;
    QStringList expected;
    for (const QString& name : names)
        expected << "in/" + name;
    // The expected name is whatever NativeNames::decode makes of the raw bytes, the same text
    // addTree must report for that file.
    expected << "in/" + NativeNames::decode("bad\xfe.avi");
    QCOMPARE(sorted(addTree(tree, tree.path("in"), "*.avi", rows)), sorted(expected));
    // Maps the decoded row back to bytes and checks it ends in the very byte made on disk, so the
    // name survives its trip through text.
    QCOMPARE(Paths::nativePath(tree.path(expected.last())), QFile::encodeName(tree.root()) + "/in/bad\xfe.avi");
}

void TestAddFolderNames::everyFolderNameIsWalked_data()
{
    // Names as their bytes on disk.
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("Cyrillic") << QByteArray("Москва");
    QTest::newRow("CJK") << QByteArray("日本");
    QTest::newRow("Greek") << QByteArray("Αθήνα");
    QTest::newRow("question mark") << QByteArray("what?");
    QTest::newRow("euro and curly quote") << QByteArray("€’");
    QTest::newRow("emoji") << QByteArray("\xF0\x9F\x8E\xAC clips");
    QTest::newRow("newline") << QByteArray("new\nline");
    QTest::newRow("escape sequence") << QByteArray("\x1B]0;title\x07");
    QTest::newRow("delete") << QByteArray("del\x7F");
    QTest::newRow("C1 control") << QByteArray("a\xC2\x85");
    // These two rows are not valid UTF-8, so their text comes from NativeNames::decode and must
    // still lead back to the same bytes.
    QTest::newRow("Latin-1 bytes, not UTF-8") << QByteArray("caf\xE9");
    QTest::newRow("stray byte, not UTF-8") << QByteArray("bad\xFF");
}

void TestAddFolderNames::everyFolderNameIsWalked()
{
    QFETCH(QByteArray, name);
    TempTree tree;
    // The folder holds a file of the same name and a nested folder of the same name below it.
    tree.makeRawFolder(name);
    tree.makeRawFile(name + '/' + name + ".avi");
    tree.makeRawFolder(name + '/' + name);
    tree.makeRawFile(name + '/' + name + "/deep.avi");
    tree.make({"plain/p.avi"});

    RecordingRows rows;
    const QString text = NativeNames::decode(name);
    QStringList expected{text + '/' + text + ".avi", text + '/' + text + "/deep.avi", "plain/p.avi"};
    QCOMPARE(sorted(addTree(tree, tree.root(), "*.avi", rows)), sorted(expected));
    // Each row leads back to the very bytes on disk, so the converter can open it.
    for (const QString& row : std::as_const(rows.rows)) {
        const QByteArray native = Paths::nativePath(row);
        // access with R_OK fails unless the bytes name an existing, readable file. On failure the
        // bytes are printed.
        QVERIFY2(::access(native.constData(), R_OK) == 0, native.constData());
    }
}

void TestAddFolderNames::deepTreesAreWalkedWhole()
{
    TempTree tree;
    // Names of 200 characters, three and four levels down: far past the 260 characters some other
    // systems stop at, and still every file find(1) lists.
    const QString a = QString(200, u'a');
    const QString b = QString(200, u'b');
    const QString c = QString(200, u'c');
    const QString d = QString(200, u'd');
    tree.make({a + "/top.avi", a + "/" + b + "/" + c + "/three.avi", a + "/" + b + "/" + c + "/" + d + "/four.avi"});
    // Four names of 200 characters and four slashes come to 804 characters, so this holds whatever
    // the temporary root's length and proves the tree really is that deep.
    QVERIFY(tree.path(a + "/" + b + "/" + c + "/" + d + "/").size() > 800);

    RecordingRows rows;
    QCOMPARE(sorted(addTree(tree, tree.root(), "*.avi", rows)),
             sorted({a + "/top.avi", a + "/" + b + "/" + c + "/three.avi", a + "/" + b + "/" + c + "/" + d + "/four.avi"}));
}

QTEST_GUILESS_MAIN(TestAddFolderNames)
#include "test_addfolder_names.moc"
