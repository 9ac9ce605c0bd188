/*
 * Tests the outpatient and inpatient search pages: the SQL text built from the name and number
 * filters, which rows each grid shows and in what order, the grid's columns and layout, and how a
 * search behaves around prints, failures, large results, cancelling and the keyboard. Most tests
 * build a ReceiptFixture, write rows straight into its store file with rawExec or rawBulkExec,
 * switch page with choosePage, fill the filter edits, click the query button and read the grid's
 * model. f.answerer is given replies before clicks that ask, and its seen(), texts() and
 * previews() lists are read afterwards.
 */
#include "rawstore.h"
#include "receiptfixture.h"
#include "receipts/receiptrecord.h"
#include "records/searchpage.h"
#include "records/searchstatement.h"
#include "store/receiptconnection.h"
#include "store/runsql.h"
#include "store/storequery.h"
#include "storeroutes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

using records::buildSearchStatement;

namespace {

// Writes one outpatient row into tmz dated 2016-07-06, with zyf 8.5 and hj 8.50 and the other
// amounts zero.
void addOutpatient(const QString& path, const QString& num, const QString& name) {
    QString n = name;
    // Apostrophes are doubled so the name fits inside a single-quoted SQL literal: "O'Neil Li" is
    // written as 'O''Neil Li'. The number is inserted as it stands.
    n.replace("'", "''");
    rawExec(path, QStringLiteral("insert into tmz(num,name,operdate,zyf,xyf,tszxf,hyzjf,czzsf,ssf,"
                                 "qtf,hj) values('%1','%2','2016-07-06',8.5,0,0,0,0,0,0,8.50)")
                      .arg(num, n));
}

// Writes one inpatient row into tzy, admitted 2016-07-01 and discharged 2016-07-06 (5 days),
// settled in cash. Nothing here is escaped, so the values passed must hold no apostrophe.
void addInpatient(const QString& path, const QString& num, const QString& name,
                  const QString& zyh) {
    rawExec(path, QStringLiteral("insert into tzy(num,zyh,name,dw,zyrq,cyrq,zyts,cwf,hj,ysk,yjk,"
                                 "ytk,zffs,jsrq,jsy) values('%1','%2','%3','厂','2016-07-01',"
                                 "'2016-07-06',5,10,10,20,10,10,'现金','2016-07-06','王')")
                      .arg(num, zyh, name));
}

// Returns the display text of column c for every row the model reports, top to bottom. An empty
// model gives an empty list.
QStringList column(QTableView* grid, int c) {
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, c).data().toString();
    return values;
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name without the suffix.
class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void statements_data();
    void statements();
    void outpatientFilters_data();
    void outpatientFilters();
    void inpatientFiltersTogether();
    void gridShowsTheColumnsAsStored();
    void gridKeepsItsRows();
    void failedSearchEmptiesGrid();
    void enterNeverSearches();
    void filterThatCannotBeQuotedIsNamed();
    void largeResultIsExactWhileFetching();
    void printDuringAMillionRowFetch();
    void totalsAreTheStoresOwnSums_data();
    void totalsAreTheStoresOwnSums();
    void longSearchOpensFromTheEventLoop();
    void cancelStopsALongSearch();
    void datesAndGridByKeyboard();
};

// tail is the exact text expected after "from tmz ". An empty filter adds no clause at all, and
// each clause that is added brings its own blanks.
void TestSearch::statements_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("tail");
    QTest::newRow("no filter") << ""
                               << ""
                               << "where 1=1  order by id desc";
    QTest::newRow("name") << "张"
                          << ""
                          << "where 1=1  and name like '%张%'  order by id desc";
    // Each clause ends with a blank and the next one begins with one, hence the two blanks between
    // "'%a%'" and "and".
    QTest::newRow("both, two blanks between") << "a"
                                              << "12"
                                              << "where 1=1  and name like '%a%'  and num like "
                                                 "'%12%'  order by id desc";
    QTest::newRow("apostrophe doubled") << "O'Neil"
                                        << ""
                                        << "where 1=1  and name like '%O''Neil%'  order by id desc";
    // A filter of one blank is kept, not trimmed, so it matches names that contain a blank.
    QTest::newRow("blank kept") << " "
                                << ""
                                << "where 1=1  and name like '% %'  order by id desc";
    // _ and % are passed into LIKE unescaped, so they keep their wildcard meanings.
    QTest::newRow("wildcards left to LIKE") << "_%"
                                            << ""
                                            << "where 1=1  and name like '%_%%'  order by id desc";
}

void TestSearch::statements() {
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(QString, tail);
    // Builds the statement from the outpatient base plus (clause, value) pairs. An empty value
    // must drop its clause, as the "no filter" row shows.
    const QString statement =
        buildSearchStatement(receipts::searchStatementBase(receipts::outpatientKind()),
                             {{" and name like ", name}, {" and num like ", number}});
    QVERIFY(
        statement.startsWith("select num as NO,name as 姓名,strftime('%Y-%m-%d',operdate) 日期,"));
    QVERIFY2(statement.endsWith("from tmz " + tail), qPrintable(statement));
}

// found holds column 0 (the receipt numbers). The rows are inserted in the order 5, 12, 1203, 99,
// so id desc yields 99, 1203, 12, 5.
void TestSearch::outpatientFilters_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("found"); // numbers, newest first
    QTest::newRow("everything, newest first")
        << ""
        << "" << QStringList{"0000000099", "0000001203", "0000000012", "0000000005"};
    QTest::newRow("number substring") << ""
                                      << "12" << QStringList{"0000001203", "0000000012"};
    QTest::newRow("apostrophe") << "'"
                                << "" << QStringList{"0000000012"};
    // " " matches "O'Neil Li" and "A B", newest first.
    QTest::newRow("lone blank") << " "
                                << "" << QStringList{"0000000099", "0000000012"};
    // _ stands for exactly one character, here the 三 of 张三丰. 张三 has nothing after 三, so it is not
    // matched.
    QTest::newRow("underscore is one character") << "张_丰"
                                                 << "" << QStringList{"0000001203"};
    // "O%l" matches "O'Neil Li" because % may span "'Nei".
    QTest::newRow("percent is anything") << "O%l"
                                         << "" << QStringList{"0000000012"};
    // LIKE ignores ASCII case, so "o'n" finds "O'Neil Li"; the apostrophe is doubled on the way
    // into the statement.
    QTest::newRow("latin case ignored") << "o'n"
                                        << "" << QStringList{"0000000012"};
    // Both clauses must hold: of the three 张 rows only 0000000005 contains "05".
    QTest::newRow("both filters") << "张"
                                  << "05" << QStringList{"0000000005"};
    QTest::newRow("nothing") << "nobody"
                             << "" << QStringList{};
}

void TestSearch::outpatientFilters() {
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(QStringList, found);
    ReceiptFixture f;
    addOutpatient(f.storePath(), "0000000005", "张三");
    addOutpatient(f.storePath(), "0000000012", "O'Neil Li");
    addOutpatient(f.storePath(), "0000001203", "张三丰");
    addOutpatient(f.storePath(), "0000000099", "A B");
    // Page 2 holds the outpatient search: filters EDmzname and EDmzno, button btnmzquery, grid
    // dbgrdmz.
    f.choosePage(2);
    f.edit("EDmzname")->setText(name);
    f.edit("EDmzno")->setText(number);
    f.click("btnmzquery");
    auto* grid = f.window->findChild<QTableView*>("dbgrdmz");
    QCOMPARE(column(grid, 0), found);
    // After a search that finds rows, the current index is put on the first (newest) row.
    if (!found.isEmpty())
        QCOMPARE(grid->currentIndex().row(), 0);
    // No message box is raised for any of these searches, not even the one that finds nothing.
    QVERIFY(f.answerer->seen().isEmpty());
}

// On page 3 (inpatient) the EDzyname and EDzyh filters are applied together: only 0000000001 is
// both a 张 and in a zyh containing "100".
void TestSearch::inpatientFiltersTogether() {
    ReceiptFixture f;
    addInpatient(f.storePath(), "0000000001", "张三", "Z100");
    addInpatient(f.storePath(), "0000000002", "张三", "Z200");
    addInpatient(f.storePath(), "0000000003", "李四", "Z100");
    f.choosePage(3);
    f.edit("EDzyname")->setText("张");
    f.edit("EDzyh")->setText("100");
    f.click("btnzyquery");
    auto* grid = f.window->findChild<QTableView*>("dbgrd1");
    QCOMPARE(column(grid, 0), QStringList{"0000000001"});
    f.edit("EDzyname")->clear();
    // The zyh filter "100" still holds. "0" is in every number, so the rows of Z100 remain:
    // 0000000003 and 0000000001, newest first.
    f.edit("EDzyno")->setText("0");
    f.click("btnzyquery");
    QCOMPARE(column(grid, 0), QStringList({"0000000003", "0000000001"}));
}

// Checks the inpatient grid against its header titles, widths, cell text, alignment and view
// settings.
void TestSearch::gridShowsTheColumnsAsStored() {
    ReceiptFixture f;
    addInpatient(f.storePath(), "0000000001", "张三", "Z1");
    f.choosePage(3);
    auto* grid = f.window->findChild<QTableView*>("dbgrd1");
    // Before any search: titles only.
    QCOMPARE(grid->model()->rowCount(), 0);
    // The 31 titles are present before any search has run, with no rows yet.
    QCOMPARE(grid->model()->columnCount(), 31);
    f.click("btnzyquery");
    const QStringList titles{"NO", "住院号", "姓名", "单位", "住院日期", "出院日期", "住院天数"};
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
    QCOMPARE(grid->model()->headerData(27, Qt::Horizontal).toString(), QStringLiteral("结算员"));
    QCOMPARE(grid->model()->headerData(28, Qt::Horizontal).toString(), QStringLiteral("收款员"));
    QCOMPARE(grid->model()->headerData(29, Qt::Horizontal).toString(), QStringLiteral("打印时间"));
    QCOMPARE(grid->model()->headerData(30, Qt::Horizontal).toString(), QStringLiteral("状态"));
    QCOMPARE(grid->columnWidth(0), 102);
    QCOMPARE(grid->columnWidth(3), 139);
    // Amounts with two decimals, whatever the store holds.
    const QStringList row{"0000000001", "Z1",         "张三", "厂",
                          "2016-07-01", "2016-07-06", "5",    "10.00"};
    // Checks the first eight cells of row 0. cwf is stored as 10 and shows as "10.00".
    for (int c = 0; c < row.size(); ++c)
        QCOMPARE(grid->model()->index(0, c).data().toString(), row[c]);
    QCOMPARE(grid->model()->index(0, 26).data().toString(), QStringLiteral("2016-07-06"));
    QVERIFY(grid->model()->index(0, 7).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    QVERIFY(grid->model()->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
    // The vertical header marks the current row with "▶".
    QCOMPARE(grid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("▶"));
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(!grid->isSortingEnabled());
    // Tab leaves the grid (the arrow keys walk it).
    QVERIFY(!grid->tabKeyNavigation());
    QCOMPARE(grid->font().pixelSize(), 16);
}

// The grid only changes when its own query button is clicked.
void TestSearch::gridKeepsItsRows() {
    ReceiptFixture f;
    addOutpatient(f.storePath(), "0000000001", "A");
    f.choosePage(2);
    f.click("btnmzquery");
    auto* grid = f.window->findChild<QTableView*>("dbgrdmz");
    QCOMPARE(grid->model()->rowCount(), 1);

    // A receipt printed later, page changes and a clear leave the grid as it was.
    f.choosePage(0);
    // Printing asks first. The Yes queued here lets btnPrint go through without a dialog blocking
    // the test.
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    f.choosePage(4);
    f.answerer->answer(QMessageBox::Yes);
    f.click("btndel");
    f.choosePage(2);
    QCOMPARE(column(grid, 0), QStringList{"0000000001"});
    // The reset empties the filters, not the grid.
    f.edit("EDmzname")->setText("A");
    // The reset clears the filter edit. The next search therefore runs without a filter.
    f.window->ResetForNextReceipt();
    QCOMPARE(f.text("EDmzname"), QString());
    QCOMPARE(grid->model()->rowCount(), 1);
    // That search finds no rows, while the grid had still been showing the one from before btndel.
    f.click("btnmzquery");
    QCOMPARE(grid->model()->rowCount(), 0);
}

// A search that fails (its table is gone) leaves an empty grid with its titles and raises no
// message.
void TestSearch::failedSearchEmptiesGrid() {
    ReceiptFixture f;
    addOutpatient(f.storePath(), "0000000001", "A");
    f.choosePage(2);
    f.click("btnmzquery");
    auto* grid = f.window->findChild<QTableView*>("dbgrdmz");
    QCOMPARE(grid->model()->rowCount(), 1);
    rawExec(f.storePath(), "drop table tmz");
    f.click("btnmzquery");
    QCOMPARE(grid->model()->rowCount(), 0);
    // The 15 outpatient titles stay in place after the failure.
    QCOMPARE(grid->model()->columnCount(), 15);
    QVERIFY(f.answerer->seen().isEmpty());
}

// Return in a filter edit moves focus along the page instead of starting a search. Only Return on
// the focused button runs the search.
void TestSearch::enterNeverSearches() {
    ReceiptFixture f;
    addOutpatient(f.storePath(), "0000000001", "A");
    f.choosePage(2);
    auto* grid = f.window->findChild<QTableView*>("dbgrdmz");
    QLineEdit* name = f.edit("EDmzname");
    name->setFocus();
    // Two Returns, from the name edit and then from the widget it moved to, bring focus to
    // btnmzquery. The grid stays empty until the button itself gets Return.
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnmzquery"));
    QCOMPARE(grid->model()->rowCount(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(grid->model()->rowCount(), 1);

    // On the inpatient page, Return in EDzyname moves straight to btnzyquery, and Return in EDzyh
    // moves to the pgc1 tab bar.
    f.choosePage(3);
    f.edit("EDzyname")->setFocus();
    QTest::keyClick(f.edit("EDzyname"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnzyquery"));
    f.edit("EDzyh")->setFocus();
    QTest::keyClick(f.edit("EDzyh"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(f.window->findChild<QTabWidget*>("pgc1")->tabBar()));
}

// A filter that cannot be put into the statement is refused by name, and the grid keeps the rows
// it showed.
void TestSearch::filterThatCannotBeQuotedIsNamed() {
    ReceiptFixture f;
    addInpatient(f.storePath(), "0000000001", "张三", "Z1");
    f.choosePage(3);
    f.click("btnzyquery");
    auto* grid = f.window->findChild<QTableView*>("dbgrd1");
    QCOMPARE(grid->model()->rowCount(), 1);
    // The quote and comment text alone would simply be doubled. The lone surrogate U+D800 is what
    // makes the text unusable, so the whole search is refused.
    f.edit("EDzyh")->setText(QStringLiteral("Z1' or 1=1 --") + QChar(0xD800));
    f.click("btnzyquery");
    // Exactly one message is shown, naming the 住院号 field, and no search runs.
    QCOMPARE(f.answerer->texts(), QStringList{"住院号含有无法查询的字符"});
    QCOMPARE(grid->model()->rowCount(), 1);
}

void TestSearch::largeResultIsExactWhileFetching() {
    ReceiptFixture f;
    // Writes 20,000 receipts numbered 0000000001 to 0000020000, named N1 to N20000, each with hj
    // equal to i.
    rawBulkExec(f.storePath(),
                "with recursive n(i) as (select 1 union all select i+1 from n where "
                "i<20000) insert into tmz(num,name,operdate,hj) select printf('%010d',i),"
                "'N'||i,'2016-07-06',i from n");
    f.choosePage(2);
    f.click("btnmzquery");
    auto* query = f.window->findChild<store::StoreQuery*>("adomz");
    auto* grid = f.window->findChild<QTableView*>("dbgrdmz");
    // The count and the totals are exact at once, while most rows are still to come.
    QCOMPARE(query->rowCount(), 20000);
    auto* totals = f.window->findChild<QLabel*>("lblmztotal");
    // The total is 1 + 2 + … + 20000 = 20000 × 20001 / 2 = 200010000.
    QCOMPARE(totals->text(), QStringLiteral("共 20000 张，合计 200010000.00 元"));
    QCOMPARE(grid->model()->rowCount(), 20000);
    // The ids come on a thread of their own; the last row shows once its id is in.
    const QModelIndex last = grid->model()->index(19999, 0);
    QTRY_VERIFY(!query->isFetching());
    QCOMPARE(last.data().toString(), QStringLiteral("0000000001"));
    QCOMPARE(query->fetchedRows(), 20000);

    // A receipt stored and a clear while the fetch still runs and after it ended (the search
    // reads through a connection of its own and holds its snapshot, the save does not wait
    // for it) change nothing the grid shows.
    f.click("btnmzquery");
    // A second search on the same query is still fetching when the click returns.
    QVERIFY(query->isFetching());
    f.choosePage(0);
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(f.answerer->previews().size(), 1);
    // Deleting every tmz row behind the search's back also changes nothing the grid shows.
    rawExec(f.storePath(), "delete from tmz");
    f.choosePage(2);
    QTRY_VERIFY(!query->isFetching());
    QCOMPARE(grid->model()->rowCount(), 20000);
    QCOMPARE(query->fetchedRows(), 20000);
    // Row 0 is the newest receipt, 0000020000, and row 10000 is receipt 20000 − 10000 = 10000,
    // named N10000.
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("0000020000"));
    QCOMPARE(grid->model()->index(10000, 1).data().toString(), QStringLiteral("N10000"));
    QCOMPARE(totals->text(), QStringLiteral("共 20000 张，合计 200010000.00 元"));
}

// A receipt printed on another page while a search of a million receipts is still fetching
// is stored and previewed at once; the grid still ends with exactly the million rows of its
// search, the new receipt not among them.
void TestSearch::printDuringAMillionRowFetch() {
    // A receipt printed during a fetch of a million rows is stored and previewed at once, and the
    // grid ends with exactly the rows of its own search.
    ReceiptFixture f;
    rawBulkExec(f.storePath(),
                "with recursive n(i) as (select 1 union all select i+1 from n where "
                "i<1000000) insert into tmz(num,name,operdate,hj) select printf('%010d',i),"
                "'N'||i,'2016-07-06',i from n");
    // Sets the outpatient number counter (itype 0) to 1000000, so the printed receipt is expected
    // as 0001000001.
    rawExec(f.storePath(), "update tnum set num=1000000 where itype=0");
    f.choosePage(2);
    f.click("btnmzquery");
    auto* query = f.window->findChild<store::StoreQuery*>("adomz");
    auto* grid = f.window->findChild<QTableView*>("dbgrdmz");
    QCOMPARE(grid->model()->rowCount(), 1000000);
    QVERIFY(query->isFetching());

    f.choosePage(0);
    f.edit("edtname")->setText(QStringLiteral("新病人"));
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(f.answerer->previews().size(), 1);
    // The preview shows the next number, 1000000 + 1 zero-padded to ten digits.
    QCOMPARE(f.answerer->previewText("EDTNO"), QStringLiteral("0001000001"));
    QVERIFY(query->isFetching());

    f.choosePage(2);
    // The fetch may take up to 120 seconds to finish.
    QTRY_VERIFY_WITH_TIMEOUT(!query->isFetching(), 120000);
    QCOMPARE(query->fetchedRows(), 1000000);
    QCOMPARE(grid->model()->rowCount(), 1000000);
    // The new receipt is absent: row 0 is still 0001000000 and the last row is N1.
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("0001000000"));
    QCOMPARE(grid->model()->index(999999, 1).data().toString(), QStringLiteral("N1"));
}

// The route is passed as an int. The test turns it back into StoreRoute::Kind.
void TestSearch::totalsAreTheStoresOwnSums_data() {
    QTest::addColumn<int>("route");
    QTest::newRow("SQLite") << int(StoreRoute::Sqlite);
    QTest::newRow("ODBC") << int(StoreRoute::Odbc);
    QTest::newRow("server") << int(StoreRoute::Postgres);
}

// The totals line's figures are the store's own sums over the search's filter, to the fen,
// voids apart: amounts a binary real cannot hold (0.10, 0.20), the largest a receipt prints,
// a void, and a row the filter leaves out.
void TestSearch::totalsAreTheStoresOwnSums() {
    // place selects the store for this row. The store is laid out when connection opens.
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    store::ReceiptConnection connection(place.location());
    QVERIFY(connection.open()); // lays the store out
    // Six 甲 receipts numbered 0000000001 to 0000000006 with these hj values, plus one 乙 at 5.00.
    // Receipt 0000000003 (12.50) is then voided.
    const char* amounts[] = {"0.10", "0.20", "12.50", "9999999999999.99", "1234567.89", "0.01"};
    int n = 0;
    for (const char* amount : amounts)
        QVERIFY(place.exec(QStringLiteral("insert into tmz(num,name,operdate,hj) values("
                                          "'%1','甲','2016-07-06',%2)")
                               .arg(++n, 10, 10, QLatin1Char('0'))
                               .arg(QLatin1String(amount))));
    QVERIFY(place.exec("insert into tmz(num,name,operdate,hj) values('0000000099','乙',"
                       "'2016-07-06',5)"));
    // The void row points at the tmz id of receipt 0000000003.
    QVERIFY(place.exec("insert into tvoid(itype,receipt,num,reason,voided) select 0,id,num,'错',"
                       "'2016-07-06 10:00:00' from tmz where num='0000000003'"));

    const receipts::ReceiptKind& kind = receipts::outpatientKind();
    // With a filter the store sums the filter's rows; without, it reads its day summaries.
    for (const QString& name : {QStringLiteral("甲"), QString()}) {
        // With a name the filter is " and name like '%甲%' ". Without one it is empty and the
        // totals come from the day summaries.
        const QString filter =
            name.isEmpty() ? QString() : QStringLiteral(" and name like '%%1%' ").arg(name);
        store::StoreQuery query("adomz", &connection);
        // The rows are fetched in steps, while the totals come from the statement set on the next
        // line.
        query.setFetchMode(store::StoreQuery::Fetch::InSteps);
        query.setTotalsStatement(receipts::totalsStatement(kind, filter, connection.dialect()));
        // The row count includes the void: 7 rows in all, or 6 rows of 甲.
        QCOMPARE(store::runSql(query, connection,
                               receipts::searchStatementBase(kind) + filter + " order by id desc",
                               false),
                 name.isEmpty() ? 7 : 6);
        const std::vector<qint64> totals = query.totals();
        QCOMPARE(totals.size(), std::size_t(4));
        // Returns the store's own sum of hj, in fen, over the filtered rows that are (condition
        // "") or are not (condition "not") void. An empty name makes the pattern '%%', which
        // matches every row.
        const auto cents = [&place, &name](const char* condition) {
            return std::llround(
                place
                    .scalar(QStringLiteral("select sum(hj) from tmz where name like '%%1%' and "
                                           "id %2 in (select receipt from tvoid)")
                                .arg(name, QLatin1String(condition)))
                    .toDouble() *
                100);
        };
        // totals[0] counts the receipts that are not void: 6 unfiltered, 5 of 甲.
        QCOMPARE(totals[0], qint64(name.isEmpty() ? 6 : 5));
        QCOMPARE(totals[1], cents("not"));
        // The 甲 non-void sum is 0.10 + 0.20 + 9999999999999.99 + 1234567.89 + 0.01 =
        // 10000001234568.19, or 1000000123456819 fen. The 乙 receipt adds 500 fen.
        QCOMPARE(totals[1], qint64(name.isEmpty() ? 1'000'000'123'457'319 : 1'000'000'123'456'819));
        QCOMPARE(totals[2], qint64(1));
        QCOMPARE(totals[3], cents(""));
        QCOMPARE(totals[3], qint64(1250));
    }
}

// A search still reading after the moment the click waits (here: no moment at all) returns to
// the event loop: the totals line counts the seconds with "取消" beside it, and the result
// shows when it opens, as a quick one does.
void TestSearch::longSearchOpensFromTheEventLoop() {
    // Opened from the event loop, the search still shows its result once it opens, with the totals
    // 2 × 8.50 = 17.00.
    ReceiptFixture f;
    addOutpatient(f.storePath(), "0000000001", "张三");
    addOutpatient(f.storePath(), "0000000002", "李四");
    f.choosePage(2);
    auto* query = f.window->findChild<store::StoreQuery*>("adomz");
    // With 0 ms the click does not wait for the result, so the search opens from the event loop.
    query->setOpenMilliseconds(0);
    auto* totals = f.window->findChild<QLabel*>("lblmztotal");
    auto* cancel = f.window->findChild<QPushButton*>("btnmzcancel");
    auto* grid = f.window->findChild<QTableView*>("dbgrdmz");
    QVERIFY(cancel && !cancel->isVisible());
    QTest::mouseClick(f.window->findChild<QWidget*>("btnmzquery"), Qt::LeftButton);
    // The search may already be open by the time this line runs. The in-progress checks are made
    // only while it is still opening.
    if (query->isOpening()) {
        QVERIFY(totals->text().startsWith("正在查询…（"));
        QVERIFY(cancel->isVisible());
        QCOMPARE(grid->model()->rowCount(), 0);
    }
    QTRY_VERIFY(query->isOpen());
    // The cancel button is hidden again once the search has opened.
    QCOMPARE(totals->text(), QStringLiteral("共 2 张，合计 17.00 元"));
    QVERIFY(!cancel->isVisible());
    QCOMPARE(column(grid, 1), (QStringList{"李四", "张三"}));
}

// "取消" stops a search of 300,000 receipts whose filter matches none (the store reads them
// all for its totals): the grid stays empty, the line says so, and nothing arrives later; the
// next search runs as ever.
void TestSearch::cancelStopsALongSearch() {
    // Cancelling stops a long search that matches nothing, and the next search runs normally.
    ReceiptFixture f;
    rawBulkExec(f.storePath(),
                "with recursive n(i) as (select 1 union all select i+1 from n where "
                "i<300000) insert into tmz(num,name,operdate,hj) select printf('%010d',i),"
                "'N'||i,'2016-07-06',i from n");
    f.choosePage(2);
    auto* query = f.window->findChild<store::StoreQuery*>("adomz");
    query->setOpenMilliseconds(0);
    auto* totals = f.window->findChild<QLabel*>("lblmztotal");
    auto* grid = f.window->findChild<QTableView*>("dbgrdmz");
    // No row is named 无此人, yet the store still reads all 300,000 rows for the totals.
    f.edit("EDmzname")->setText("无此人");
    QTest::mouseClick(f.window->findChild<QWidget*>("btnmzquery"), Qt::LeftButton);
    // If the search finished within the click there is nothing to cancel, so the test is skipped.
    if (!query->isOpening())
        QSKIP("the search ended before it could be stopped");
    f.click("btnmzcancel");
    QCOMPARE(totals->text(), QStringLiteral("查询已取消"));
    QVERIFY(!query->isOpening());
    QVERIFY(!query->isOpen());
    // After 300 ms the query is still not open, so no result arrives after the cancel.
    QTest::qWait(300);
    QVERIFY(!query->isOpen());
    QCOMPARE(grid->model()->rowCount(), 0);
    QCOMPARE(totals->text(), QStringLiteral("查询已取消"));

    // The click now waits up to 45 ms before leaving the search to the event loop.
    query->setOpenMilliseconds(45);
    f.edit("EDmzname")->setText("N29999");
    f.click("btnmzquery");
    QTRY_VERIFY(query->isOpen());
    // "N29999" matches N29999 and N299990 to N299999, eleven rows, newest first.
    QCOMPARE(column(grid, 1),
             (QStringList{"N299999", "N299998", "N299997", "N299996", "N299995", "N299994",
                          "N299993", "N299992", "N299991", "N299990", "N29999"}));
}

// Creates the application and runs every TestSearch slot.
QTEST_MAIN(TestSearch)
#include "test_search.moc"

// By keyboard: a date range typed as digits after Tab, a from-date after the to-date told
// instead of an empty grid, and Tab leaving the grid rather than walking its cells.
void TestSearch::datesAndGridByKeyboard() {
    // Keyboard use of the outpatient date range and grid, and a reversed date range reported by
    // message.
    ReceiptFixture f;
    addOutpatient(f.storePath(), "0000000001", "A");
    f.choosePage(2);
    auto* grid = f.window->findChild<QTableView*>("dbgrdmz");
    auto* range = f.window->findChild<QCheckBox*>("chkmzdate");
    // Date filtering is on only while chkmzdate is checked. Tab from it leads to dtpmzfrom.
    range->setChecked(true);
    range->setFocus(Qt::TabFocusReason);
    QTest::keyClick(range, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dtpmzfrom"));
    // The digits typed are taken as year, month and day, giving 2016-07-05.
    QTest::keyClicks(QApplication::focusWidget(), "20160705");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dtpmzto"));
    QTest::keyClicks(QApplication::focusWidget(), "20160706");
    QCOMPARE(f.window->findChild<QDateEdit*>("dtpmzfrom")->date(), QDate(2016, 7, 5));
    QCOMPARE(f.window->findChild<QDateEdit*>("dtpmzto")->date(), QDate(2016, 7, 6));
    f.click("btnmzquery");
    QCOMPARE(grid->model()->rowCount(), 1);

    // Row 0's receipt is dated 2016-07-06, inside the range, so the grid shows it.
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // Tab leaves the grid without moving the current cell off column 0.
    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != grid);
    QCOMPARE(grid->currentIndex().column(), 0);

    // A from-date after the to-date blocks the search. The grid keeps its row.
    f.window->findChild<QDateEdit*>("dtpmzfrom")->setDate(QDate(2016, 7, 7));
    f.click("btnmzquery");
    // The message names both dates as 年月日, and focus returns to dtpmzfrom for correction.
    QCOMPARE(f.answerer->texts(),
             QStringList{"开始日期 2016年07月07日 晚于结束日期 2016年07月06日，请改正日期范围"});
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dtpmzfrom"));
}
