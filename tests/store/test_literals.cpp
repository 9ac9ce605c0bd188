/*
 * Table-driven checks of which texts store::isPlainNumberLiteral accepts as a plain number, both
 * in its default form and with its second argument true, and of how store::quoted wraps text in
 * single quotes. Each _data slot declares columns that the matching slot fetches row by row, so
 * the names and types must match in both.
 */
#include "store/literals.h"

#include <QTest>

class TestLiterals : public QObject {
    Q_OBJECT
private slots:
    void literals_data();
    void literals();
    void quoting_data();
    void quoting();
};

void TestLiterals::literals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("amount");
    QTest::addColumn<bool>("whole");
    // Each row gives the expected answer of the default call, then of the call with true; in these
    // rows only texts with no point and no exponent pass the second.
    QTest::newRow("integer") << "12" << true << true;
    QTest::newRow("decimal") << "12.50" << true << false;
    QTest::newRow("trailing point") << "7." << true << false;
    QTest::newRow("leading point") << ".5" << true << false;
    // Blanks around the text and one leading sign are accepted, while the rows below refuse a tab
    // before the digit, two signs and a trailing comment marker.
    QTest::newRow("signed, blanks") << "  -3  " << true << true;
    QTest::newRow("exponent") << "1.5e-2" << true << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("blank") << " " << false << false;
    QTest::newRow("lone point") << "." << false << false;
    QTest::newRow("sign only") << "-" << false << false;
    QTest::newRow("two points") << "1.2.3" << false << false;
    QTest::newRow("exponent without digits") << "1e" << false << false;
    // A unit, full-width digits, a hex prefix, parentheses or statement text make the whole text
    // fail, so none of them passes as a number.
    QTest::newRow("unit") << "3天" << false << false;
    QTest::newRow("statement") << "0);delete from tmz;--" << false << false;
    QTest::newRow("subquery") << "(select 1)" << false << false;
    QTest::newRow("hex") << "0x10" << false << false;
    QTest::newRow("tab") << "\t1" << false << false;
    QTest::newRow("full-width digit") << "１" << false << false;
    QTest::newRow("two signs") << "--1" << false << false;
    QTest::newRow("comment") << "1--" << false << false;
}

void TestLiterals::literals() {
    QFETCH(QString, text);
    QFETCH(bool, amount);
    QFETCH(bool, whole);
    QCOMPARE(store::isPlainNumberLiteral(text), amount);
    QCOMPARE(store::isPlainNumberLiteral(text, true), whole);
}

void TestLiterals::quoting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");
    QTest::newRow("plain") << "张三"
                           << "'张三'";
    // An apostrophe inside is doubled, so O'Neil becomes 'O''Neil'; two quotes become six, and
    // empty text becomes a bare pair.
    QTest::newRow("apostrophe") << "O'Neil"
                                << "'O''Neil'";
    QTest::newRow("only quotes") << "''"
                                 << "''''''";
    QTest::newRow("empty") << ""
                           << "''";
    // Blanks, semicolons and comment markers are kept as they are inside the quotes; nothing is
    // trimmed.
    QTest::newRow("kept as it is") << " a;-- "
                                   << "' a;-- '";
}

void TestLiterals::quoting() {
    QFETCH(QString, text);
    QFETCH(QString, literal);
    QCOMPARE(store::quoted(text), literal);
}

QTEST_APPLESS_MAIN(TestLiterals)
#include "test_literals.moc"
