#include "common/Failure.h"
#include "common/TextNumbers.h"

#include <QtTest>

class TestTextNumbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toInt16_data();
    void toInt16();
    void toBool_data();
    void toBool();
};

void TestTextNumbers::toInt16_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1 stands for Type mismatch, -2 for Overflow

    QTest::newRow("plain") << "1047" << 1047;
    QTest::newRow("blanks around") << "  1047 " << 1047;
    QTest::newRow("half to even down") << "500.5" << 500;
    QTest::newRow("half to even up") << "501.5" << 502;
    QTest::newRow("exponent") << "1e3" << 1000;
    QTest::newRow("sign") << "+12" << 12;
    QTest::newRow("largest") << "32767" << 32767;
    QTest::newRow("too large") << "40000 " << -2;
    QTest::newRow("not a number") << "N/A" << -1;
    QTest::newRow("unit left") << "184320 kb/" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("tab is no blank") << "\t12" << -1;
}

void TestTextNumbers::toInt16()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    try {
        const int value = TextNumbers::ToInt16(text);
        QCOMPARE(value, expected);
    } catch (const Failure& failure) {
        QCOMPARE(failure.description(), expected == -2 ? QStringLiteral("Overflow") : QStringLiteral("Type mismatch"));
        QVERIFY(expected < 0);
    }
}

void TestTextNumbers::toBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // 1 true, 0 false, -1 Type mismatch

    QTest::newRow("True") << "True" << 1;
    QTest::newRow("lower case false") << "false" << 0;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("minus one") << "-1" << 1;
    QTest::newRow("garbage") << "maybe" << -1;
}

void TestTextNumbers::toBool()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    try {
        QCOMPARE(int(TextNumbers::ToBool(text)), expected);
    } catch (const Failure& failure) {
        QCOMPARE(expected, -1);
        QCOMPARE(failure.number(), int(Failure::TypeMismatch));
    }
}

QTEST_GUILESS_MAIN(TestTextNumbers)
#include "test_textnumbers.moc"
