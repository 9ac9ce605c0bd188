/*
 * Drives the receipt window through a fixture to check reprint and void for both receipt kinds. A
 * reprint repeats the first print with a 补打 mark and records itself, adding no receipt and using
 * no number. A void records its reason apart from the untouched receipt row and blocks any later
 * reprint or void. A grid whose row changed in the store refuses to act. Most tests print, then
 * search, then act on the current grid row, and read the store back through raw SQL on the
 * fixture's file.
 */
#include "rawstore.h"
#include "receiptfixture.h"
#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "records/receiptactions.h"
#include "records/searchpage.h"
#include "records/searchstatement.h"
#include "store/storequery.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>

namespace {

// The object names and store table of one receipt kind, so each test runs unchanged for outpatient
// and inpatient.
struct Kind {
    const receipts::ReceiptKind* kind;
    int receiptPage;
    int searchPage;
    QString print, query, reprint, voidButton, grid, table, fee, totals;
};

// Any name but "outpatient" gives the inpatient kind.
Kind kindNamed(const QString& name) {
    if (name == "outpatient")
        return {&receipts::outpatientKind(),
                0,
                2,
                "btnPrint",
                "btnmzquery",
                "btnmzreprint",
                "btnmzvoid",
                "dbgrdmz",
                "tmz",
                "edtzyf",
                "lblmztotal"};
    return {&receipts::inpatientKind(),
            1,
            3,
            "btnPrintzy",
            "btnzyquery",
            "btnzyreprint",
            "btnzyvoid",
            "dbgrd1",
            "tzy",
            "cwf",
            "lblzytotal"};
}

// Prints one receipt from the page with the given fee; returns the preview's texts of every
// object the kind fills.
QMap<QString, QString> printReceipt(ReceiptFixture& f, const Kind& k, const QString& fee) {
    // The name field differs by kind and is chosen by itype, 0 being outpatient; the Yes is queued
    // before the click so the print's confirmation is answered.
    f.choosePage(k.receiptPage);
    f.edit(k.kind->itype == 0 ? "edtname" : "EDtzyname")->setText("张三");
    f.type(k.fee, fee);
    f.answerer->answer(QMessageBox::Yes);
    f.click(k.print);
    QMap<QString, QString> texts;
    // edtbd is added to the template's objects so a first print's empty mark can be compared with
    // a reprint's 补打.
    QStringList objects = k.kind->templateObjects();
    objects << "edtbd";
    for (const QString& object : objects)
        texts[object] = f.answerer->previewText(object);
    // Cleared so the next step's texts and previews hold only its own.
    f.answerer->clear();
    return texts;
}

QTableView* search(ReceiptFixture& f, const Kind& k) {
    f.choosePage(k.searchPage);
    f.click(k.query);
    auto* grid = f.window->findChild<QTableView*>(k.grid);
    // Let the search's fetch of its keys finish, as the event loop does between two clicks.
    auto* keys = f.window->findChild<store::StoreQuery*>(k.kind->itype == 0 ? "adomz" : "adozy");
    // A timeout only warns; the compares that follow then fail on the grid's contents.
    if (!QTest::qWaitFor([keys] { return !keys->isFetching(); }))
        qWarning("the search did not finish");
    return grid;
}

int rows(const ReceiptFixture& f, const QString& table) {
    // The table name is pasted into the SQL as it stands; every caller passes one of the fixed
    // names used here.
    return rawScalar(f.storePath(), "select count(*) from " + table).toInt();
}

} // namespace

class TestReprintVoid : public QObject {
    Q_OBJECT
private slots:
    void kinds_data();
    void reprintPrintsTheFirstPrintAgain_data() { kinds_data(); }
    void reprintPrintsTheFirstPrintAgain();
    void voidMarksTheReceiptAndRefusesItsReprint_data() { kinds_data(); }
    void voidMarksTheReceiptAndRefusesItsReprint();
    void gridActsOnlyOnTheReceiptItShows_data();
    void gridActsOnlyOnTheReceiptItShows();
    void voidReasons_data();
    void voidReasons();
    void totalsLineCountsVoidApart();
    void dateRangeFilters_data();
    void dateRangeFilters();
    void olderStoreIsUpgradedInPlace();
};

void TestReprintVoid::kinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("outpatient") << "outpatient";
    QTest::newRow("inpatient") << "inpatient";
}

void TestReprintVoid::reprintPrintsTheFirstPrintAgain() {
    QFETCH(QString, kind);
    const Kind k = kindNamed(kind);
    ReceiptFixture f;
    f.choosePage(k.receiptPage);
    const QMap<QString, QString> first = printReceipt(f, k, "12.5");
    QCOMPARE(first["edtbd"], QString());
    printReceipt(f, k, "3");
    // Row count and counter are taken after both prints, so the reprint is shown to add neither a
    // receipt nor a number.
    const int before = rows(f, k.table);
    const int counter =
        rawScalar(f.storePath(),
                  QStringLiteral("select num from tnum where itype=%1").arg(k.kind->itype))
            .toInt();

    QTableView* grid = search(f, k);
    grid->setCurrentIndex(grid->model()->index(1, 0)); // the older, first receipt
    f.answerer->answer(QMessageBox::Yes);
    f.click(k.reprint);
    QCOMPARE(f.answerer->texts(), QStringList{"补打收据 0000000001?"});
    QCOMPARE(f.answerer->previews().size(), 1);
    // Every template field must match the first print's text; only edtbd differs, empty then and
    // 补打 now.
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        if (it.key() != "edtbd")
            QVERIFY2(f.answerer->previewText(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(f.answerer->previewText("edtbd"), QStringLiteral("补打"));
    QCOMPARE(rows(f, k.table), before);
    QCOMPARE(rawScalar(f.storePath(),
                       QStringLiteral("select num from tnum where itype=%1").arg(k.kind->itype))
                 .toInt(),
             counter);
    // The reprint's record holds the kind and the receipt number.
    QCOMPARE(rawRows(f.storePath(), "select itype,num from treprint"),
             QList<QVariantList>{QVariantList({k.kind->itype, "0000000001"})});

    // A double-click on a row does the same; "No" prints nothing.
    f.answerer->clear();
    f.answerer->answer(QMessageBox::No);
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    // The single click makes row 0, receipt 0000000002, current before the double-click acts on
    // it; with No answered, treprint keeps its one row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(f.answerer->texts(), QStringList{"补打收据 0000000002?"});
    QVERIFY(f.answerer->previews().isEmpty());
    QCOMPARE(rows(f, "treprint"), 1);
}

void TestReprintVoid::voidMarksTheReceiptAndRefusesItsReprint() {
    QFETCH(QString, kind);
    const Kind k = kindNamed(kind);
    ReceiptFixture f;
    printReceipt(f, k, "12.5");
    // Every column is taken before the void and compared after it, to show the receipt row
    // untouched.
    const QList<QVariantList> stored = rawRows(f.storePath(), "select * from " + k.table);
    QTableView* grid = search(f, k);

    // Cancelling changes nothing; an empty reason is asked again.
    f.answerer->enterText(std::nullopt);
    f.click(k.voidButton);
    QCOMPARE(rows(f, "tvoid"), 0);
    f.answerer->clear();
    // Answers are used in order: the blank "  " counts as empty and is asked again, then 金额开错 is
    // taken, giving prompt, refusal, prompt.
    f.answerer->enterText(QString("  "));
    f.answerer->enterText(QStringLiteral("金额开错"));
    f.click(k.voidButton);
    QCOMPARE(f.answerer->texts(), QStringList({"作废收据 0000000001 的原因：", "请填写作废原因",
                                               "作废收据 0000000001 的原因："}));
    const QList<QVariantList> voids =
        rawRows(f.storePath(), "select itype,receipt,num,reason from tvoid");
    QCOMPARE(voids.size(), 1);
    // The void row names the kind, the receipt's id 1, its number and the reason.
    QCOMPARE(voids.first(), QVariantList({k.kind->itype, 1, "0000000001", "金额开错"}));
    // The receipt row stays as it was.
    QCOMPARE(rawRows(f.storePath(), "select * from " + k.table), stored);

    // The grid marks it.
    const int status = grid->model()->columnCount() - 1;
    // The status is the grid's last column; the first column also turns red and struck out.
    QCOMPARE(grid->model()->index(0, status).data().toString(), QStringLiteral("作废"));
    QCOMPARE(grid->model()->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::red));
    QVERIFY(grid->model()->index(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());

    // Neither reprinted nor voided again.
    f.answerer->clear();
    f.answerer->answer(QMessageBox::Yes);
    f.click(k.reprint);
    // Each refusal is the latest text, and neither a preview nor a void or reprint row follows.
    QCOMPARE(f.answerer->texts().last(), QStringLiteral("收据 0000000001 已作废，不能补打"));
    QVERIFY(f.answerer->previews().isEmpty());
    f.click(k.voidButton);
    QCOMPARE(f.answerer->texts().last(), QStringLiteral("收据 0000000001 已作废"));
    QCOMPARE(rows(f, "tvoid"), 1);
    QCOMPARE(rows(f, "treprint"), 0);

    // A new search still marks it.
    search(f, k);
    // The mark survives a fresh query, so it comes from the store, not from the grid's old rows.
    QCOMPARE(grid->model()->index(0, status).data().toString(), QStringLiteral("作废"));
}

void TestReprintVoid::gridActsOnlyOnTheReceiptItShows_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("change"); // what another desk did to the shown receipt's row
    QTest::addColumn<QString>("message");
    // Each change touches the row with id 1 that the grid still shows; an empty message means the
    // reprint must go through.
    const QString changed = QStringLiteral("收据 0000000001 已在别处改变，请重新查询");
    for (const char* kind : {"outpatient", "inpatient"}) {
        const QString k = QString::fromLatin1(kind);
        const QString table = kindNamed(k).table;
        QTest::addRow("%s, another patient", kind)
            << k << "update " + table + " set name='李四' where id=1" << changed;
        QTest::addRow("%s, another total", kind)
            << k << "update " + table + " set hj=99.5 where id=1" << changed;
        QTest::addRow("%s, another number", kind)
            << k << "update " + table + " set num='0000000009' where id=1" << changed;
        // hj written as the text '12.50' keeps the same amount, so it is not taken as a change.
        QTest::addRow("%s, the same total written otherwise", kind)
            << k << "update " + table + " set hj='12.50' where id=1" << QString();
        QTest::addRow("%s, gone", kind)
            << k << "delete from " + table << QStringLiteral("收据 0000000001 已不在数据库中");
    }
}

// A grid still showing the rows of its search after another desk changed the store (a
// restore of an older backup gives an id or a number to another receipt) neither reprints
// nor voids a receipt other than the one it shows.
void TestReprintVoid::gridActsOnlyOnTheReceiptItShows() {
    QFETCH(QString, kind);
    QFETCH(QString, change);
    QFETCH(QString, message);
    const Kind k = kindNamed(kind);
    ReceiptFixture f;
    printReceipt(f, k, "12.5");
    search(f, k);
    // The change is made through raw SQL after the search, so the grid still shows the old row.
    QVERIFY(rawExec(f.storePath(), change));

    f.answerer->clear();
    f.answerer->answer(QMessageBox::Yes);
    f.click(k.reprint);
    // An unchanged receipt is reprinted once and the void is not tried.
    if (message.isEmpty()) {
        QCOMPARE(f.answerer->previews().size(), 1);
        return;
    }
    QCOMPARE(f.answerer->texts().last(), message);
    QVERIFY(f.answerer->previews().isEmpty());
    QCOMPARE(rows(f, "treprint"), 0);

    // The void meets the same check with a reason already queued, and records nothing.
    f.answerer->clear();
    f.answerer->enterText(QStringLiteral("开错"));
    f.click(k.voidButton);
    QCOMPARE(f.answerer->texts().last(), message);
    QCOMPARE(rows(f, "tvoid"), 0);
}

void TestReprintVoid::voidReasons_data() {
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("refusal"); // empty: recorded
    QTest::newRow("plain") << "金额开错"
                           << "";
    // 200 characters is the limit: 200 pass and 201 are refused.
    QTest::newRow("200 characters") << QString(200, QChar(u'错')) << "";
    QTest::newRow("201 characters") << QString(201, QChar(u'错')) << "作废原因最多 200 个字";
    QTest::newRow("empty") << ""
                           << "请填写作废原因";
    QTest::newRow("control character") << "金额\x07开错"
                                       << "作废原因含有无法保存的字符";
    // Invisible and direction-changing characters are refused with their code point named.
    QTest::newRow("zero-width space") << QString("金额") + QChar(0x200b) + "开错"
                                      << "作废原因含有看不见或改变文字方向的字符（U+200B）";
    QTest::newRow("right-to-left override") << QString("退款") + QChar(0x202e) + "000,1"
                                            << "作废原因含有看不见或改变文字方向的字符（U+202E）";
    QTest::newRow("isolate") << QString(QChar(0x2066)) + "x"
                             << "作废原因含有看不见或改变文字方向的字符（U+2066）";
    QTest::newRow("byte-order mark") << QString(QChar(0xfeff)) + "x"
                                     << "作废原因含有看不见或改变文字方向的字符（U+FEFF）";
}

// Refused reasons are named and asked again; nothing is recorded until one is accepted.
void TestReprintVoid::voidReasons() {
    QFETCH(QString, reason);
    QFETCH(QString, refusal);
    // The rule is checked directly for every row; the window is driven only for a non-empty
    // refused reason, since empty and accepted reasons are exercised through the window by the
    // void test.
    QCOMPARE(records::voidReasonRefusal(reason), refusal);
    if (refusal.isEmpty() || reason.isEmpty())
        return;
    const Kind k = kindNamed("outpatient");
    ReceiptFixture f;
    printReceipt(f, k, "12.5");
    search(f, k);
    f.answerer->clear();
    // The refused reason answers the first prompt and the repeated prompt is cancelled, so the
    // texts are prompt, refusal, prompt and no void row is written.
    f.answerer->enterText(reason);
    f.answerer->enterText(std::nullopt);
    f.click(k.voidButton);
    QCOMPARE(f.answerer->texts(), QStringList({"作废收据 0000000001 的原因：", refusal,
                                               "作废收据 0000000001 的原因："}));
    QCOMPARE(rows(f, "tvoid"), 0);
}

void TestReprintVoid::totalsLineCountsVoidApart() {
    const Kind k = kindNamed("outpatient");
    ReceiptFixture f;
    // 12.50 + 0.30 + 100.00 = 112.80 over three receipts; voiding the 100.00 leaves two at 12.80
    // with the void counted apart.
    printReceipt(f, k, "12.5");
    printReceipt(f, k, "0.3");
    printReceipt(f, k, "100");
    search(f, k);
    auto* line = f.window->findChild<QLabel*>(k.totals);
    QCOMPARE(line->text(), QStringLiteral("共 3 张，合计 112.80 元"));
    auto* grid = f.window->findChild<QTableView*>(k.grid);
    grid->setCurrentIndex(grid->model()->index(0, 0)); // the 100.00 one
    f.answerer->enterText(QStringLiteral("重复收费"));
    f.click(k.voidButton);
    QCOMPARE(line->text(), QStringLiteral("共 2 张，合计 12.80 元（另有作废 1 张，100.00 元）"));
    // The sum agrees to the fen with the store's own over the same rows.
    QCOMPARE(rawScalar(f.storePath(),
                       "select sum(hj) from tmz where id not in (select receipt from tvoid)")
                 .toDouble(),
             12.8);
}

void TestReprintVoid::dateRangeFilters_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("found");
    // Receipts 1 to 3 fall on 1 to 3 December; unchecked, the dates are ignored and all come back
    // newest first, and a range starting after its end finds nothing.
    const QDate d1(2026, 12, 1), d2(2026, 12, 2), d3(2026, 12, 3);
    QTest::newRow("outpatient unchecked")
        << "outpatient" << false << d2 << d2 << QStringList{"3", "2", "1"};
    QTest::newRow("outpatient one day") << "outpatient" << true << d2 << d2 << QStringList{"2"};
    QTest::newRow("outpatient both ends")
        << "outpatient" << true << d1 << d3 << QStringList{"3", "2", "1"};
    // Receipt 3 is settled on day 3 but admitted on day 1, so filtering by admission would find
    // receipt 1 instead.
    QTest::newRow("inpatient by settlement date")
        << "inpatient" << true << d3 << d3 << QStringList{"3"};
    QTest::newRow("reversed range is empty") << "inpatient" << true << d3 << d1 << QStringList{};
}

void TestReprintVoid::dateRangeFilters() {
    QFETCH(QString, kind);
    QFETCH(bool, checked);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, found);
    const Kind k = kindNamed(kind);
    const QString p = k.kind->itype == 0 ? "mz" : "zy";
    ReceiptFixture f;
    // Numbers are written as plain 1 to 3, not ten digits, so the grid's first column reads "1",
    // "2", "3".
    for (int day = 1; day <= 3; ++day) {
        const QString date = QDate(2026, 12, day).toString("yyyy-MM-dd");
        // Admission dates run the other way, so the inpatient filter must use jsrq.
        const QString other = QDate(2026, 12, 4 - day).toString("yyyy-MM-dd");
        // Outpatient rows carry only operdate; inpatient rows carry zyrq running from day 3 down
        // to day 1 and jsrq from day 1 up to day 3.
        rawExec(f.storePath(), k.kind->itype == 0
                                   ? QStringLiteral("insert into tmz(num,operdate,hj) "
                                                    "values('%1','%2',1)")
                                         .arg(day)
                                         .arg(date)
                                   : QStringLiteral("insert into tzy(num,zyrq,jsrq,hj) "
                                                    "values('%1','%2','%3',1)")
                                         .arg(day)
                                         .arg(other, date));
    }
    f.choosePage(k.searchPage);
    // Control names are built from the kind's prefix, mz or zy.
    f.window->findChild<QCheckBox*>("chk" + p + "date")->setChecked(checked);
    f.window->findChild<QDateEdit*>("dtp" + p + "from")->setDate(from);
    f.window->findChild<QDateEdit*>("dtp" + p + "to")->setDate(to);
    auto* page = f.window->findChild<records::SearchPage*>(k.kind->itype == 0 ? "ts3" : "ts4");
    if (!checked) // exactly the statement without the range
        QCOMPARE(page->statement(),
                 records::buildSearchStatement(receipts::searchStatementBase(*k.kind), {}));
    QTableView* grid = search(f, k);
    QStringList numbers;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        numbers << grid->model()->index(r, 0).data().toString();
    QCOMPARE(numbers, found);
}

// A store written by an older copy, without the void and reprint records: opened, it gains
// them in place; its rows stay; the older copy's own statements still work on it.
void TestReprintVoid::olderStoreIsUpgradedInPlace() {
    QTemporaryDir dir;
    const QString path = dir.filePath("old.db");
    // The tables are made as the older copy made them: no tvoid or treprint, counters 7 and 3, and
    // one receipt row.
    QVERIFY(rawExec(path, "create table tmz(id integer primary key autoincrement, num text, "
                          "name text, operdate text, zyf numeric, xyf numeric, tszxf numeric, "
                          "hyzjf numeric, czzsf numeric, ssf numeric, qtf numeric, hj numeric)"));
    QVERIFY(rawExec(path, "create table tzy(id integer primary key autoincrement, num, zyh, name, "
                          "dw, zyrq, cyrq, zyts, cwf, xyf, zcy, zcaoy, jcf, zlf, fsf, ssf, hyf, "
                          "sxf, syf, zhenlf, hlf, qtzl, hj, ysk, yjk, ytk, zffs, jsrq, jsy)"));
    QVERIFY(rawExec(path, "create table tnum(itype integer primary key, num integer)"));
    QVERIFY(rawExec(path, "insert into tnum values(0,7),(1,3)"));
    QVERIFY(rawExec(path, "insert into tmz(num,name,operdate,hj) "
                          "values('0000000007','旧','2016-07-06',8.5)"));
    const QList<QVariantList> before = rawRows(path, "select * from tmz");
    {
        // The window opens the file in its own scope, so the file is closed before the raw reads;
        // no message box may appear during the upgrade.
        ModalAnswerer answerer;
        app::TfrmMain window(store::StoreLocation::sqliteFile(path));
        QVERIFY(answerer.seen().isEmpty());
    }
    // The row as it was; the columns added beside it are empty.
    QList<QVariantList> after = rawRows(path, "select * from tmz");
    QCOMPARE(after.size(), 1);
    // Added columns sit after the old ones, so each extra value is taken off the end and must be
    // empty before the rest is compared with the old row.
    while (after.first().size() > before.first().size())
        QCOMPARE(after.first().takeLast().toString(), QString());
    QCOMPARE(after, before);
    QCOMPARE(rawScalar(path, "select count(*) from sqlite_master where name in "
                             "('tvoid','treprint')")
                 .toInt(),
             2);
    // An insert listing only the old columns, and a counter update, as the older copy writes them,
    // still succeed after the upgrade.
    QVERIFY(rawExec(path, "insert into tmz(num,name,operdate,zyf,xyf,tszxf,hyzjf,czzsf,ssf,qtf,"
                          "hj) values('0000000008','新','2016-07-07',1,0,0,0,0,0,0,1)"));
    QVERIFY(rawExec(path, "update tnum set num=8 where itype=0"));
    QCOMPARE(rawScalar(path, "select num from tnum where itype=0").toInt(), 8);
}

QTEST_MAIN(TestReprintVoid)
#include "test_reprintvoid.moc"
