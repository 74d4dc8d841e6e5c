/*
 * Checks that TextNumbers::toBool reads truth words and numbers, and that text that is neither
 * gives a TypeMismatch failure instead of a value.
 */
#include "common/TextNumbers.h"

#include <QtTest>

class TestTextNumbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toBool_data();
    void toBool();
};

void TestTextNumbers::toBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // 1 true, 0 false, -1 Type mismatch

    QTest::newRow("True") << "True" << 1;
    QTest::newRow("lower case false") << "false" << 0;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("zero") << "0" << 0;
    // "-1" reads as true, like "1".
    QTest::newRow("minus one") << "-1" << 1;
    QTest::newRow("garbage") << "maybe" << -1;
}

// A failed conversion must be expected as -1 and carry the TypeMismatch number; a successful one
// is compared as 0 or 1.
void TestTextNumbers::toBool()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const Expected<bool> truth = TextNumbers::toBool(text);
    if (truth) {
        QCOMPARE(int(*truth), expected);
    } else {
        QCOMPARE(expected, -1);
        QCOMPARE(truth.failure().number(), int(Failure::TypeMismatch));
    }
}

QTEST_GUILESS_MAIN(TestTextNumbers)
#include "test_textnumbers.moc"
