#include "store/keylist.h"

#include <QRandomGenerator>
#include <QTest>
#include <limits>
#include <vector>

using store::KeyList;

Q_DECLARE_METATYPE(std::vector<qint64>)

namespace {

std::vector<qint64> falling(qint64 from, qint64 count, qint64 step) {
    std::vector<qint64> keys;
    for (qint64 i = 0; i < count; ++i)
        keys.push_back(from - i * step);
    return keys;
}

} // namespace

class TestKeyList : public QObject {
    Q_OBJECT
private slots:
    void keysComeBackInOrder_data();
    void keysComeBackInOrder();
    void newestFirstCostsAboutAByteARow();
};

void TestKeyList::keysComeBackInOrder_data() {
    QTest::addColumn<std::vector<qint64>>("keys");
    QTest::newRow("none") << std::vector<qint64>{};
    QTest::newRow("one") << std::vector<qint64>{42};
    QTest::newRow("a block exactly") << falling(1000, KeyList::blockRows, 1);
    QTest::newRow("a block and one") << falling(1000, KeyList::blockRows + 1, 1);
    QTest::newRow("newest first, every id") << falling(100000, 5000, 1);
    QTest::newRow("newest first, a filter's gaps") << falling(10000000, 3000, 3217);
    // A statement that lists its keys in another order, the same key twice, keys of any sign
    // and the ends of the range (the differences wrap without loss).
    QTest::newRow("rising") << std::vector<qint64>{1, 2, 3, 1000, 1000000, 1000001};
    QTest::newRow("repeated") << std::vector<qint64>{7, 7, 7, 6, 6, 8};
    QTest::newRow("extremes") << std::vector<qint64>{std::numeric_limits<qint64>::max(),
                                                     std::numeric_limits<qint64>::min(),
                                                     0,
                                                     -1,
                                                     std::numeric_limits<qint64>::max(),
                                                     1};
    std::vector<qint64> random;
    QRandomGenerator rng(7);
    for (int i = 0; i < 1000; ++i)
        random.push_back(qint64(rng.generate64()));
    QTest::newRow("random") << random;
}

// Every key reads back at its row, and each key is found at its first row (or not at all).
void TestKeyList::keysComeBackInOrder() {
    QFETCH(std::vector<qint64>, keys);
    KeyList list;
    for (qint64 key : keys)
        list.append(key);
    QCOMPARE(list.size(), qint64(keys.size()));
    for (std::size_t row = 0; row < keys.size(); ++row) {
        QCOMPARE(list.at(qint64(row)), keys[row]);
        const auto first = std::find(keys.begin(), keys.end(), keys[row]) - keys.begin();
        QCOMPARE(list.rowOf(keys[row]), qint64(first));
    }
    for (qint64 absent : {qint64(-123456789), qint64(999999999999)})
        if (std::find(keys.begin(), keys.end(), absent) == keys.end())
            QCOMPARE(list.rowOf(absent), qint64(-1));
    list.clear();
    QCOMPARE(list.size(), qint64(0));
    QCOMPARE(list.rowOf(keys.empty() ? 1 : keys[0]), qint64(-1));
}

// The ids of every receipt, newest first, take about a byte a row (two at most while the
// list grows): what lets a search of ten million rows keep every key.
void TestKeyList::newestFirstCostsAboutAByteARow() {
    KeyList list;
    for (qint64 id = 1000000; id > 0; --id)
        list.append(id);
    QVERIFY2(list.bytesUsed() < 2.5 * 1000000, qPrintable(QString::number(list.bytesUsed())));
    QCOMPARE(list.rowOf(1), qint64(999999));
    QCOMPARE(list.at(123456), qint64(1000000 - 123456));
}

QTEST_APPLESS_MAIN(TestKeyList)
#include "test_keylist.moc"
