#include "modalanswerer.h"
#include "rawstore.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/storequery.h"
#include "widgets/dialogs.h"
#include "widgets/guard.h"

#include <QTemporaryDir>
#include <QTest>

using namespace store;

namespace {

// Numbering on a new store of its own, as the main window wires it: statements on the
// scratch query, failures told in the message box.
class NumberingFixture {
public:
    NumberingFixture()
        : path(m_dir.filePath("receipts.db")), m_connection(StoreLocation::sqliteFile(path)),
          m_scratch("qry_Tmp", &m_connection),
          numbering(
              [this](const QString& statement, bool execute) {
                  return runSql(m_scratch, m_connection, statement, execute);
              },
              [this](const QString& column) { return m_scratch.fieldText(column); },
              [](const QString& text) { widgets::showMessage(text); }) {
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
    void saveNumberSetsCounterOfItsKind();
    void saveNumberReportsFailedUpdate();
    void conversionErrorReachesErrorBoxBeforeAnyStatement();
};

void TestNumbering::padding_data() {
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << "1"
                         << "0000000001";
    QTest::newRow("42") << "42"
                        << "0000000042";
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
    QTest::addColumn<int>("value");
    QTest::newRow("padded") << "0000000042" << true << 42;
    QTest::newRow("plain") << "500" << true << 500;
    QTest::newRow("leading blanks") << "  7" << true << 7;
    QTest::newRow("plus") << "+8" << true << 8;
    QTest::newRow("minus") << "-9" << true << -9;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("beyond range") << "2147483648" << false << 0;
    QTest::newRow("far beyond range") << "99999999999999999999999" << false << 0;
    QTest::newRow("fraction") << "4.5" << false << 0;
    QTest::newRow("trailing blank") << "42 " << false << 0;
    QTest::newRow("trailing letters") << "42abc" << false << 0;
    QTest::newRow("hex") << "$2A" << false << 0;
    QTest::newRow("full-width digits") << "４２" << false << 0;
    QTest::newRow("blank after sign") << "- 4" << false << 0;
}

void TestNumbering::conversion() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(toInt32(text), value);
        return;
    }
    try {
        toInt32(text);
        QFAIL("no conversion error");
    } catch (const IntegerConversionError& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("''%1'' is not a valid integer value").arg(text));
    }
}

void TestNumbering::statements() {
    QCOMPARE(nextNumberStatement(0),
             QStringLiteral("select num+1 as num from tnum where itype= 0"));
    QCOMPARE(saveNumberStatement(42, 0), QStringLiteral("update tnum set num=42 where itype=0"));
    QCOMPARE(saveNumberStatement(-3, 1), QStringLiteral("update tnum set num=-3 where itype=1"));
}

void TestNumbering::nextNumberFromCounter_data() {
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("expected");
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
    QVERIFY(rawExec(f.path, "update tnum set num=" + counter + " where itype=1"));
    ModalAnswerer answerer;
    QCOMPARE(f.numbering.next(1), expected);
    QCOMPARE(f.numbering.next(0), QStringLiteral("0000000001"));
    QVERIFY(answerer.seen().isEmpty());
}

void TestNumbering::missingCounterRowGivesZerosSilently() {
    NumberingFixture f;
    QVERIFY(rawExec(f.path, "delete from tnum where itype=1"));
    ModalAnswerer answerer;
    QCOMPARE(f.numbering.next(1), QStringLiteral("0000000000"));
    f.numbering.save("0000000000", 1);
    QCOMPARE(f.numbering.next(1), QStringLiteral("0000000000"));
    QVERIFY(answerer.seen().isEmpty());
}

void TestNumbering::failingSelectReportsAndGivesEmpty() {
    NumberingFixture f;
    QVERIFY(rawExec(f.path, "drop table tnum"));
    ModalAnswerer answerer;
    QCOMPARE(f.numbering.next(0), QString());
    QCOMPARE(answerer.texts(), QStringList{"自动编号失败"});
    QCOMPARE(answerer.seen().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(answerer.seen().first().title, widgets::applicationTitle());
}

void TestNumbering::saveNumberSetsCounterOfItsKind() {
    NumberingFixture f;
    f.numbering.save("500", 0);
    QCOMPARE(f.numbering.next(0), QStringLiteral("0000000501"));
    QCOMPARE(f.numbering.next(1), QStringLiteral("0000000001"));

    // A lower number moves the counter back.
    f.numbering.save("  0000000007", 0);
    QCOMPARE(f.numbering.next(0), QStringLiteral("0000000008"));
    f.numbering.save("21", 1);
    QCOMPARE(f.numbering.next(1), QStringLiteral("0000000022"));
    QCOMPARE(f.numbering.next(0), QStringLiteral("0000000008"));
}

void TestNumbering::saveNumberReportsFailedUpdate() {
    NumberingFixture f;
    QVERIFY(rawExec(f.path, "drop table tnum"));
    ModalAnswerer answerer;
    f.numbering.save("5", 0);
    QCOMPARE(answerer.texts(), QStringList{"更新编号失败"});
}

void TestNumbering::conversionErrorReachesErrorBoxBeforeAnyStatement() {
    NumberingFixture f;
    ModalAnswerer answerer;
    bool after = false;
    widgets::guarded([&] {
        f.numbering.save("", 0);
        after = true;
    });
    QVERIFY(!after);
    QCOMPARE(answerer.texts(), QStringList{"'''' is not a valid integer value."});
    QCOMPARE(answerer.seen().first().icon, QMessageBox::Critical);
    QCOMPARE(rawScalar(f.path, "select num from tnum where itype=0").toInt(), 0);
}

QTEST_MAIN(TestNumbering)
#include "test_numbering.moc"
