/*
 * Tests receipt numbering. padReceiptNumber widens a counter to ten characters, parseReceiptNumber
 * turns text into a qint64 or throws IntegerConversionError, and nextNumberStatement builds the
 * select for a kind. ReceiptNumbering::next is tested against a real store. NumberingFixture
 * builds a fresh SQLite file in a temporary folder and wires the numbering to run statements on a
 * scratch query and report failures through widgets::showMessage. ModalAnswerer records each
 * message box, so the tests can check what was shown, if anything.
 */
#include "modalanswerer.h"
#include "rawstore.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/storequery.h"
#include "widgets/dialogs.h"

#include <QTemporaryDir>
#include <QTest>

using namespace store;

namespace {

// Numbering on a new store of its own, as the main window wires it: statements on the
// scratch query, failures told in the message box.
class NumberingFixture {
public:
    // Members are built in declaration order, so m_dir must come before path, path before
    // m_connection, and m_connection before m_scratch; the interleaved public and private blocks
    // keep that order.
    NumberingFixture()
        : path(m_dir.filePath("receipts.db")), m_connection(StoreLocation::sqliteFile(path)),
          m_scratch("qry_Tmp", &m_connection),
          numbering(
              [this](const QString& statement, bool execute) {
                  // The three callbacks are what the main window passes: one runs a statement
                  // through runSql, one reads a column of the last result, and one shows a
                  // message.
                  return runSql(m_scratch, m_connection, statement, execute);
              },
              [this](const QString& column) { return m_scratch.fieldText(column); },
              [](const QString& text) { widgets::showMessage(text); }) {
        // Opening lays out the new file, giving it the tnum rows that the tests then change behind
        // the connection's back with rawExec.
        m_connection.open();
    }

private:
    QTemporaryDir m_dir;

public:
    const QString path;

private:
    ReceiptConnection m_connection;
    StoreQuery m_scratch;

public:
    ReceiptNumbering numbering;
};

} // namespace

class TestNumbering : public QObject {
    Q_OBJECT
private slots:
    void padding_data();
    void padding();
    void conversion_data();
    void conversion();
    void statements();

    void nextNumberFromCounter_data();
    void nextNumberFromCounter();
    void missingCounterRowGivesZerosSilently();
    void failingSelectReportsAndGivesEmpty();
};

void TestNumbering::padding_data() {
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << "1"
                         << "0000000001";
    QTest::newRow("42") << "42"
                        << "0000000042";
    // An empty counter pads to ten zeros, and text of ten or more characters is returned
    // unchanged. Zeros go in front of any sign, so -5 becomes 00000000-5.
    QTest::newRow("empty") << ""
                           << "0000000000";
    QTest::newRow("ten digits") << "1234567890"
                                << "1234567890";
    QTest::newRow("eleven digits kept") << "10000000000"
                                        << "10000000000";
    QTest::newRow("negative") << "-5"
                              << "00000000-5";
}

void TestNumbering::padding() {
    QFETCH(QString, counter);
    QFETCH(QString, expected);
    QCOMPARE(padReceiptNumber(counter), expected);
}

void TestNumbering::conversion_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");
    // In these rows, accepted text has optional leading blanks and a plus, then at most ten ASCII
    // digits; values beyond 32 bits still fit in qint64.
    QTest::newRow("padded") << "0000000042" << true << qint64(42);
    QTest::newRow("plain") << "500" << true << qint64(500);
    QTest::newRow("leading blanks") << "  7" << true << qint64(7);
    QTest::newRow("plus") << "+8" << true << qint64(8);
    QTest::newRow("beyond 32 bits") << "2147483648" << true << qint64(2147483648);
    QTest::newRow("ten nines") << "9999999999" << true << qint64(9999999999);
    // Eleven digits, a minus, trailing blanks or letters, a fraction, hex, full-width digits and a
    // blank after the sign all throw.
    QTest::newRow("eleven digits") << "10000000000" << false << qint64(0);
    QTest::newRow("minus") << "-9" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("sign only") << "+" << false << qint64(0);
    QTest::newRow("far beyond range") << "99999999999999999999999" << false << qint64(0);
    QTest::newRow("fraction") << "4.5" << false << qint64(0);
    QTest::newRow("trailing blank") << "42 " << false << qint64(0);
    QTest::newRow("trailing letters") << "42abc" << false << qint64(0);
    QTest::newRow("hex") << "$2A" << false << qint64(0);
    QTest::newRow("full-width digits") << "４２" << false << qint64(0);
    QTest::newRow("blank after sign") << "+ 4" << false << qint64(0);
}

void TestNumbering::conversion() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, value);
    if (valid) {
        QCOMPARE(parseReceiptNumber(text), value);
        return;
    }
    try {
        parseReceiptNumber(text);
        QFAIL("no conversion error");
    } catch (const IntegerConversionError& e) {
        // The message wraps the text in doubled apostrophes, so "42abc" gives ''42abc'' is not a
        // valid integer value.
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("''%1'' is not a valid integer value").arg(text));
    }
}

void TestNumbering::statements() {
    // The kind number follows itype= after one blank, and the select itself adds one to the stored
    // counter.
    QCOMPARE(nextNumberStatement(0),
             QStringLiteral("select num+1 as num from tnum where itype= 0"));
}

void TestNumbering::nextNumberFromCounter_data() {
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("expected");
    // next adds one and pads the result: 41 gives 0000000042, ten nines give eleven digits left
    // unpadded, and a null counter gives ten zeros.
    QTest::newRow("41") << "41"
                        << "0000000042";
    QTest::newRow("ten nines") << "9999999999"
                               << "10000000000";
    QTest::newRow("null") << "null"
                          << "0000000000";
}

void TestNumbering::nextNumberFromCounter() {
    QFETCH(QString, counter);
    QFETCH(QString, expected);
    NumberingFixture f;
    // Only the counter row of kind 1 is set, and it is written outside the fixture's connection.
    QVERIFY(rawExec(f.path, "update tnum set num=" + counter + " where itype=1"));
    ModalAnswerer answerer;
    QCOMPARE(f.numbering.next(1), expected);
    // Kind 0 is untouched by the update, so its counter of 0 yields 0000000001; each kind reads
    // its own row.
    QCOMPARE(f.numbering.next(0), QStringLiteral("0000000001"));
    // Neither a number nor a null counter shows a message box.
    QVERIFY(answerer.seen().isEmpty());
}

void TestNumbering::missingCounterRowGivesZerosSilently() {
    NumberingFixture f;
    QVERIFY(rawExec(f.path, "delete from tnum where itype=1"));
    ModalAnswerer answerer;
    // With no row for the kind, the select returns nothing, and next still gives ten zeros with no
    // message.
    QCOMPARE(f.numbering.next(1), QStringLiteral("0000000000"));
    QVERIFY(answerer.seen().isEmpty());
}

void TestNumbering::failingSelectReportsAndGivesEmpty() {
    NumberingFixture f;
    QVERIFY(rawExec(f.path, "drop table tnum"));
    ModalAnswerer answerer;
    // Dropping the table makes the select fail, so next returns an empty string and shows exactly
    // one message, with only an Ok button and the application title.
    QCOMPARE(f.numbering.next(0), QString());
    QCOMPARE(answerer.texts(), QStringList{"自动编号失败"});
    QCOMPARE(answerer.seen().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(answerer.seen().first().title, widgets::applicationTitle());
}

QTEST_MAIN(TestNumbering)
#include "test_numbering.moc"
