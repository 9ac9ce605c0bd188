// The search grid's windowed query against the same search fetched whole, on every store route.
#include "amounts/money.h"
#include "receipts/receiptrecord.h"
#include "records/resultmodel.h"
#include "records/searchpage.h"
#include "records/searchstatement.h"
#include "store/receiptconnection.h"
#include "store/receiptlog.h"
#include "store/runsql.h"
#include "store/storequery.h"
#include "storeroutes.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThread>

namespace {

constexpr int receipts100k = 100000;

const receipts::ReceiptKind& outpatients() {
    return receipts::outpatientKind();
}

// `count` outpatient receipts in one statement: every seventh patient a 张, amounts with fen
// of every sort, five days; every 97th receipt void.
bool fillStore(StoreRoute& place, int count) {
    const QString series = place.kind() == StoreRoute::Postgres
                               ? QStringLiteral("select generate_series(1,%1) i").arg(count)
                               : QStringLiteral("with recursive n(i) as (select 1 union all "
                                                "select i+1 from n where i<%1) select i from n")
                                     .arg(count);
    const QString text =
        place.kind() == StoreRoute::Postgres ? QStringLiteral("i::text") : QStringLiteral("i");
    const QString pad = place.kind() == StoreRoute::Postgres
                            ? QStringLiteral("lpad(i::text,10,'0')")
                            : QStringLiteral("printf('%010d',i)");
    return place.bulkExec(
        {QStringLiteral(
             "insert into tmz(num,name,operdate,zyf,xyf,hj) select %1,case when i%7=0 then "
             "'张'||%2 else 'N'||%2 end,'2016-07-0'||(1+i%5),(i%1000)/100.0,(i%13)/10.0,"
             "(i%1000)/100.0+(i%13)/10.0 from (%3) s")
             .arg(pad, text, series),
         QStringLiteral("insert into tvoid(itype,receipt,num,reason,voided) select 0,id,num,'错',"
                        "'2016-07-06 10:00:00' from tmz where id%97=0")});
}

// Opens a search as the page does and waits for it, should it still be reading after the moment
// the click waits; the row count.
qint64 openSearch(store::StoreQuery& query, store::ReceiptConnection& connection,
                  const QString& statement) {
    const qint64 rows = store::runSql(query, connection, statement, false);
    query.waitOpened();
    return query.isOpen() ? query.rowCount() : rows;
}

} // namespace

class TestSearchWindow : public QObject {
    Q_OBJECT
private slots:
    void everyRowAsAWholeFetchHasIt_data();
    void everyRowAsAWholeFetchHasIt();
    void searchKeepsItsMoment_data() { everyStoreRoute(); }
    void searchKeepsItsMoment();
    void slowGridLosesNoKey_data() { everyStoreRoute(); }
    void slowGridLosesNoKey();
};

void TestSearchWindow::everyRowAsAWholeFetchHasIt_data() {
    QTest::addColumn<int>("route");
    QTest::addColumn<QString>("name");
    for (const auto& [route, label] :
         {std::pair{StoreRoute::Sqlite, "sqlite"}, std::pair{StoreRoute::Odbc, "odbc"},
          std::pair{StoreRoute::Postgres, "postgres"}}) {
        QTest::addRow("%s, every receipt", label) << int(route) << QString();
        QTest::addRow("%s, a name filter", label) << int(route) << QStringLiteral("张");
    }
}

// On a store of 100,000 receipts with voids: every row of the windowed query, reached by jumps
// (the end, the middle, back to the top, rows at random) and then in order, has the values,
// the id and the void mark of the same row of the search fetched whole; what the grid paints
// is what the query reads; and the query holds a few blocks, not the result.
void TestSearchWindow::everyRowAsAWholeFetchHasIt() {
    QFETCH(int, route);
    QFETCH(QString, name);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    store::ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    QVERIFY(fillStore(place, receipts100k));
    const QString filter = records::filterClause(" and name like ", name);

    store::StoreQuery whole("whole", &connection);
    const QString statement =
        receipts::searchStatementBase(outpatients()) + filter + records::searchOrder;
    QVERIFY(store::runSql(whole, connection, statement, false) > 0);
    store::StoreQuery ids("ids", &connection);
    QCOMPARE(store::runSql(
                 ids, connection,
                 receipts::keysStatementBase(outpatients()) + filter + records::searchOrder, false),
             whole.rowCount());

    store::StoreQuery windowed("adomz", &connection);
    QCOMPARE(records::setUpSearch(windowed, outpatients(), filter, connection.dialect()),
             statement);
    QCOMPARE(openSearch(windowed, connection, statement), whole.rowCount());
    records::ResultModel model(&windowed, records::gridColumns(outpatients()));
    model.setVoids(store::voidReceipts(connection, outpatients().itype));
    QCOMPARE(model.rowCount(), int(whole.rowCount()));
    QCOMPARE(windowed.columnCount(), whole.columnCount());
    const QSet<qint64> voids = store::voidReceipts(connection, outpatients().itype);
    QVERIFY(!voids.isEmpty());

    const int rows = model.rowCount();
    // Every value as stored, compared without a copy; what the grid paints (amounts shown with
    // two decimals) on the rows reached by jumps.
    std::string mine, theirs;
    const auto sameRow = [&](int row, bool painted) {
        const qint64 id = ids.value(row, 0).toLongLong();
        if (model.idAt(row) != id)
            return QStringLiteral("row %1: id %2, whole fetch %3")
                .arg(row)
                .arg(model.idAt(row))
                .arg(id);
        if (model.isVoidRow(row) != voids.contains(id))
            return QStringLiteral("row %1: void mark").arg(row);
        for (int c = 0; c < whole.columnCount(); ++c) {
            if (windowed.utf8At(row, c, mine) != whole.utf8At(row, c, theirs))
                return QStringLiteral("row %1 column %2: %3, whole fetch %4")
                    .arg(row)
                    .arg(c)
                    .arg(windowed.value(row, c).toString(), whole.value(row, c).toString());
            if (painted && model.index(row, c).data().toString() != model.shownText(row, c))
                return QStringLiteral("row %1 column %2: the grid paints %3")
                    .arg(row)
                    .arg(c)
                    .arg(model.index(row, c).data().toString());
        }
        return QString();
    };
    QRandomGenerator rng(25);
    std::vector<int> jumps{rows - 1, rows / 2, 0, rows - 1, 1};
    for (int i = 0; i < 300; ++i)
        jumps.push_back(int(rng.bounded(rows)));
    for (int row : jumps) {
        const QString fault = sameRow(row, true);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    for (int row = 0; row < rows; ++row) {
        const QString fault = sameRow(row, false);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    // The keys and a few blocks of rows: far below the 12 bytes a row the desk allows itself,
    // while the whole fetch holds every row.
    QVERIFY2(windowed.bytesUsed() < std::size_t(rows) * 3 + 2'000'000,
             qPrintable(QString::number(windowed.bytesUsed())));
    QVERIFY(whole.bytesUsed() > std::size_t(rows) * 20);
}

// A search keeps the moment it was made at: a receipt another desk prints meanwhile, while
// the keys are still coming and after they all came, is not among its rows, its count or
// its totals, until the next search; on an SQLite file a receipt deleted meanwhile still
// shows (the search holds its snapshot there).
void TestSearchWindow::searchKeepsItsMoment() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    store::ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    QVERIFY(fillStore(place, 5000));
    store::ReceiptConnection otherDesk(place.location());
    QVERIFY(otherDesk.open());
    const auto print = [&otherDesk](const QString& number) {
        QSqlQuery insert(otherDesk.database());
        return insert.exec(QStringLiteral("insert into tmz(num,name,operdate,hj) values('%1',"
                                          "'新病人','2016-07-06',9.5)")
                               .arg(number));
    };

    store::StoreQuery search("adomz", &connection);
    const QString statement =
        records::setUpSearch(search, outpatients(), QString(), connection.dialect());
    QCOMPARE(openSearch(search, connection, statement), 5000);
    const std::vector<qint64> totals = search.totals();
    const QString first = search.value(0, 0).toString();
    QVERIFY(print("0000009001"));
    search.finishFetch();
    QVERIFY(print("0000009002"));
    const bool heldSnapshot = place.kind() == StoreRoute::Sqlite;
    if (heldSnapshot) {
        QSqlQuery remove(otherDesk.database());
        QVERIFY(remove.exec("delete from tmz where num='0000004000'"));
    }
    QCOMPARE(search.rowCount(), 5000);
    QCOMPARE(search.totals(), totals);
    QCOMPARE(search.value(0, 0).toString(), first);
    QStringList numbers;
    for (int row = 0; row < 5000; ++row)
        numbers << search.value(row, 0).toString();
    QVERIFY(!numbers.contains("0000009001"));
    QVERIFY(!numbers.contains("0000009002"));
    if (heldSnapshot)
        QCOMPARE(numbers[1000], QStringLiteral("0000004000"));

    QCOMPARE(openSearch(search, connection, statement), heldSnapshot ? 5001 : 5002);
    QCOMPARE(search.value(0, 0).toString(), QStringLiteral("0000009002"));
}

QTEST_MAIN(TestSearchWindow)
#include "test_searchwindow.moc"

// A grid slow to take each batch of keys (the window busy painting) while the fetch reads its
// last ones: every key still arrives, in order, and the fetch ends with the count it opened
// with. (A last batch read between the grid's taking and its asking whether the fetch had
// ended was once lost, leaving the grid short of its count.)
void TestSearchWindow::slowGridLosesNoKey() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    store::ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    constexpr int receipts = 200000;
    QVERIFY(fillStore(place, receipts));
    store::StoreQuery search("adomz", &connection);
    // Opened from the event loop, so that the keys come in batches after it.
    search.setOpenMilliseconds(0);
    int batches = 0;
    connect(&search, &store::StoreQuery::rowsFetched, this, [&batches] {
        ++batches;
        QThread::msleep(40);
    });
    const QString statement =
        records::setUpSearch(search, outpatients(), QString(), connection.dialect());
    store::runSql(search, connection, statement, false);
    QTRY_VERIFY_WITH_TIMEOUT(search.isOpen() && !search.isFetching(), 120000);
    // A data source's keys are read at once, in the click.
    QVERIFY(batches > 0 || place.kind() == StoreRoute::Odbc);
    QCOMPARE(search.rowCount(), receipts);
    QCOMPARE(search.fetchedRows(), receipts);
    for (int row : {0, receipts / 2, receipts - 1})
        QCOMPARE(search.value(row, 0).toString(),
                 QStringLiteral("%1").arg(receipts - row, 10, 10, QLatin1Char('0')));
}
