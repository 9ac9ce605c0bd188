#include "store/rowstore.h"

#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

using store::RowStore;

Q_DECLARE_METATYPE(std::string)

class TestRowStore : public QObject {
    Q_OBJECT
private slots:
    void textsComeBackByteForByte_data();
    void textsComeBackByteForByte();
    void realsComeBackBitForBit_data();
    void realsComeBackBitForBit();
    void manyRowsAcrossChunks();
    void moreRowsAfterFinish();
};

void TestRowStore::textsComeBackByteForByte_data() {
    QTest::addColumn<std::string>("value");
    QTest::newRow("empty") << std::string();
    QTest::newRow("name") << std::string("欧阳娜娜");
    QTest::newRow("239 bytes, the longest short text") << std::string(239, 'x');
    QTest::newRow("240 bytes") << std::string(240, 'y');
    QTest::newRow("a long text") << std::string(300000, 'z');
    QTest::newRow("NUL and tag-like bytes inside") << std::string("a\0\xF1\xF2\xF3z", 6);
}

// A text of any length, between other values, reads back as stored; an empty text is not a
// null one.
void TestRowStore::textsComeBackByteForByte() {
    QFETCH(std::string, value);
    RowStore rows;
    rows.reset(3);
    rows.beginRow();
    rows.appendValue("before", 6, false);
    rows.appendValue(value.data(), value.size(), false);
    rows.appendValue(nullptr, 0, true);
    rows.endRow();
    std::string scratch;
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.utf8(0, 0, scratch), std::string_view("before"));
    QVERIFY(rows.utf8(0, 1, scratch) == value);
    QVERIFY(!rows.isNull(0, 1));
    QVERIFY(rows.isNull(0, 2));
    QVERIFY(rows.text(0, 2).isNull());
    QVERIFY(rows.isNull(1, 0) && rows.isNull(0, 3) && rows.isNull(-1, 0));
}

void TestRowStore::realsComeBackBitForBit_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("cents") << 12.5 << "12.5";
    QTest::newRow("no exact binary fraction") << 0.29 << "0.29";
    QTest::newRow("negative") << -123456789.01 << "-123456789.01";
    QTest::newRow("largest receipt amount") << 9999999999999.99 << "9999999999999.99";
    QTest::newRow("negative zero") << -0.0 << "0.0";
    QTest::newRow("a third") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("huge") << 1e300 << "1.0e+300";
    QTest::newRow("tiny") << 1e-300 << "1.0e-300";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "Inf";
}

// Whether kept as cents or as its eight bytes, a real reads back as the same double, written
// the way SQLite writes it.
void TestRowStore::realsComeBackBitForBit() {
    QFETCH(double, value);
    QFETCH(QString, text);
    RowStore rows;
    rows.reset(2);
    rows.beginRow();
    rows.appendReal(value);
    rows.appendValue("after", 5, false);
    rows.endRow();
    const std::optional<double> back = rows.real(0, 0);
    QVERIFY(back);
    QVERIFY(std::memcmp(&*back, &value, sizeof value) == 0);
    QCOMPARE(rows.text(0, 0), text);
    QCOMPARE(rows.text(0, 1), QStringLiteral("after"));
    QVERIFY(!rows.real(0, 1));
    // As money it reads exactly as its text does, whether it was kept as cents or not.
    QCOMPARE(rows.money(0, 0), amounts::ParseAmount(text.toStdString()));
    QCOMPARE(rows.money(0, 1), amounts::Money(0));
}

// Rows spread over many chunks, rows larger than a chunk among them, each found again; the
// memory held stays close to the bytes stored.
void TestRowStore::manyRowsAcrossChunks() {
    RowStore rows;
    rows.reset(2);
    const qint64 count = 200000;
    rows.reserveRows(count);
    std::size_t stored = 0;
    for (qint64 r = 0; r < count; ++r) {
        const std::string number = std::to_string(r);
        const std::string big = r % 50000 == 7 ? std::string(3 << 20, 'b') : std::string();
        rows.beginRow();
        rows.appendValue(number.data(), number.size(), false);
        rows.appendValue(big.data(), big.size(), false);
        rows.endRow();
        stored += number.size() + big.size();
    }
    rows.finish();
    QCOMPARE(rows.rowCount(), count);
    std::string scratch;
    for (qint64 r : {qint64(0), qint64(1), qint64(7), qint64(8), qint64(50007), count - 1}) {
        QCOMPARE(rows.text(r, 0), QString::number(r));
        QCOMPARE(rows.utf8(r, 1, scratch).size(), r % 50000 == 7 ? std::size_t(3 << 20) : 0u);
    }
    // Two tag bytes and a four-byte offset per row, and little spare room in the chunks.
    const std::size_t overhead = rows.bytesUsed() - stored;
    QVERIFY2(overhead <= std::size_t(count) * 6 + std::size_t(count) * 6 / 8 + 4096,
             qPrintable(QString::number(overhead)));
}

void TestRowStore::moreRowsAfterFinish() {
    RowStore rows;
    rows.reset(1);
    for (int round = 0; round < 3; ++round) {
        for (int r = 0; r < 1000; ++r) {
            const QString value = QString::number(round * 1000 + r);
            rows.appendRow(&value);
        }
        rows.finish();
    }
    QCOMPARE(rows.rowCount(), 3000);
    for (int r = 0; r < 3000; r += 333)
        QCOMPARE(rows.text(r, 0), QString::number(r));
}

QTEST_APPLESS_MAIN(TestRowStore)
#include "test_rowstore.moc"
