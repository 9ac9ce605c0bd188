// A cashier's shift and its settlement on every store route: the sums against the store's own
// sum() to the fen, with voids, refunds and both kinds; the settlement stamped and stored for
// good; two desks settling one shift at once; the count's rules.
#include "receipts/settlement.h"
#include "receipts/shift.h"
#include "store/receiptconnection.h"
#include "store/receiptlog.h"
#include "storeroutes.h"

using namespace receipts;

namespace {

// Settlement time for the tests. Later steps add seconds to it, so each void or settlement comes
// after the one before.
const QDateTime evening(QDate(2026, 12, 13), QTime(17, 30, 0));

// Two cashiers' day: 0002 takes cash, WeChat and a void outpatient receipt, settles one
// inpatient who pays more than the deposit and one who gets money back, and makes a refund;
// 0003 takes one receipt between 0002's numbers. Number 0000000004 is missing altogether.
void seed(StoreRoute& place) {
    // Rows go in in this order, so the store gives the tmz rows ids 1 to 6. The tvoid row's
    // receipt 4 is the fourth row, number 0000000005 with hj 100, and the refund's yid 1 is the
    // first receipt.
    const char* statements[] = {
        "insert into tmz(num,name,operdate,zyf,xyf,hj,zffs,sky,prtime) values('0000000001','甲',"
        "'2026-12-13',12.5,0.01,12.51,'现金','0002','2026-12-13 08:01:00')",
        "insert into tmz(num,name,operdate,zyf,hj,zffs,sky,prtime) values('0000000002','乙',"
        "'2026-12-13',30,30,'微信','0002','2026-12-13 08:02:00')",
        "insert into tmz(num,name,operdate,zyf,hj,zffs,sky,prtime) values('0000000003','丙',"
        "'2026-12-13',7.77,7.77,'现金','0003','2026-12-13 08:03:00')",
        "insert into tmz(num,name,operdate,zyf,hj,zffs,sky,prtime) values('0000000005','丁',"
        "'2026-12-13',100,100,'现金','0002','2026-12-13 08:05:00')",
        "insert into tmz(num,name,operdate,zyf,hj,zffs,sky,prtime) values('0000000006','戊',"
        "'2026-12-13',0.1,0.1,null,'0002','2026-12-13 08:06:00')",
        // A refund of 2.50 of the first receipt, paid out in cash.
        "insert into tmz(num,name,operdate,zyf,xyf,hj,zffs,sky,prtime,yid) values('0000000007',"
        "'甲','2026-12-13',-2.5,0,-2.5,'现金','0002','2026-12-13 09:00:00',1)",
        "insert into tvoid(itype,receipt,num,reason,voided,sky) values(0,4,'0000000005','开错',"
        "'2026-12-13 08:10:00','0002')",
        "insert into tzy(num,name,zyrq,cyrq,zyts,cwf,hj,ysk,yjk,ytk,zffs,jsrq,jsy,sky,prtime) "
        "values('0000000001','己','2026-12-01','2026-12-13',12,800.3,800.3,500,800.3,0,'现金',"
        "'2026-12-13','李','0002','2026-12-13 10:00:00')",
        "insert into tzy(num,name,zyrq,cyrq,zyts,cwf,hj,ysk,yjk,ytk,zffs,jsrq,jsy,sky,prtime) "
        "values('0000000002','庚','2026-12-10','2026-12-13',3,199.99,199.99,1000,199.99,800.01,"
        "'银行卡','2026-12-13','李','0002','2026-12-13 11:00:00')",
    };
    // The statement text is the failure message, so a rejected insert shows which one failed.
    for (const char* statement : statements)
        QVERIFY2(place.exec(QString::fromUtf8(statement)), statement);
}

// Lets the store compute the sum and parses its text with ParseAmount, so the comparison is exact
// to the fen rather than through a double. A null result, from no rows, counts as 0.
amounts::Money storeSum(StoreRoute& place, const QString& sql) {
    const QVariant sum = place.scalar(sql);
    return sum.isNull() ? 0 : amounts::ParseAmount(sum.toString().toStdString());
}

// The shift of account 0002 alone. withoutAccountsEverythingIsSettled passes an empty account with
// true instead.
const ShiftScope cashier{QStringLiteral("0002"), false};

} // namespace

class TestShift : public QObject {
    Q_OBJECT
private slots:
    void sumsAreTheStoresOwn_data() { everyStoreRoute(); }
    void sumsAreTheStoresOwn();
    void settlementStandsForGood_data() { everyStoreRoute(); }
    void settlementStandsForGood();
    void twoDesksSettleOneShift_data() { everyStoreRoute(); }
    void twoDesksSettleOneShift();
    void withoutAccountsEverythingIsSettled();
    void countRefusals_data();
    void countRefusals();
};

void TestShift::sumsAreTheStoresOwn() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    store::ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    seed(place);
    const Shift shift = computeShift(connection, cashier);

    const KindShift& out = shift.kinds[0];
    // 0002's outpatient rows are numbers 1, 2, 5, 6 and 7. Number 3 is 0003's, so the range runs 1
    // to 7 and only 4 is a gap.
    QCOMPARE(out.receipts, 5);
    QCOMPARE(out.lowest, QStringLiteral("0000000001"));
    QCOMPARE(out.highest, QStringLiteral("0000000007"));
    QCOMPARE(out.gaps, QStringList{"0000000004"}); // 0000000003 is 0003's: no gap
    QCOMPARE(out.voided, 1);
    QCOMPARE(out.voidTotal, storeSum(place, "select sum(hj) from tmz where id in (select receipt "
                                            "from tvoid where itype=0)"));
    QCOMPARE(out.refunds, 1);
    QCOMPARE(out.refundTotal, storeSum(place, "select sum(hj) from tmz where yid is not null"));
    const QString valid = "from tmz where sky='0002' and id not in (select receipt from tvoid "
                          "where itype=0)";
    // The net leaves out the voided 100: 12.51 + 30 + 0.10 − 2.50 = 40.11.
    QCOMPARE(out.net, storeSum(place, "select sum(hj) " + valid));
    const KindShift& in = shift.kinds[1];
    QCOMPARE(in.receipts, 2);
    // For inpatients the net is what was paid beyond the deposit: (800.30 − 500) + (199.99 − 1000)
    // = −499.71.
    QCOMPARE(in.net, storeSum(place, "select sum(yjk-ysk) from tzy where sky='0002'"));

    // Per payment method: a receipt without one counts as cash; an inpatient's balance is
    // received when positive, paid out when negative.
    QCOMPARE(shift.payments.first().method, QStringLiteral("现金"));
    // The cash received is the valid positive outpatient totals paid in cash or with no method
    // (12.51 + 0.10), plus the positive inpatient cash balance (300.30). The 2.50 refund is
    // counted as paid out instead.
    const amounts::Money cashIn = amounts::AddAmounts(
        storeSum(place, "select sum(hj) " + valid + " and coalesce(zffs,'现金')='现金' and hj>0"),
        storeSum(place, "select sum(yjk-ysk) from tzy where sky='0002' and "
                        "zffs='现金' and yjk>ysk"));
    QCOMPARE(shift.payments.first().received, cashIn);
    QCOMPARE(shift.payments.first().paidOut, amounts::ParseAmount("2.5"));
    QCOMPARE(shift.expected, amounts::AddAmounts(cashIn, -amounts::ParseAmount("2.5")));
    QCOMPARE(shift.expected, amounts::ParseAmount("310.41")); // 12.51+0.10+300.30-2.50
    for (const PaymentShift& line : shift.payments) {
        // The bank-card inpatient gets back ysk − yjk = 800.01 as a payout.
        if (line.method == QStringLiteral("银行卡"))
            QCOMPARE(line.paidOut,
                     storeSum(place, "select ysk-yjk from tzy where num='0000000002'"));
        if (line.method == QStringLiteral("微信"))
            QCOMPARE(line.received, amounts::ParseAmount("30"));
    }
    // The shift spans from the earliest print time to the latest across both kinds.
    QCOMPARE(shift.from, QStringLiteral("2026-12-13 08:01:00"));
    QCOMPARE(shift.to, QStringLiteral("2026-12-13 11:00:00"));

    // The lines name it all.
    QStringList text;
    // Each line is turned into "caption=value" so the checks below can look for whole lines.
    for (const ReportLine& line : shiftLines(shift))
        text << line.caption + "=" + line.value;
    QVERIFY(text.contains("跳号=0000000004"));
    QVERIFY(text.contains("作废=1 张，100.00 元"));
    QVERIFY(text.contains("退费=1 张，-2.50 元"));
    QVERIFY(text.contains("应收现金=310.41"));
}

void TestShift::settlementStandsForGood() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    store::ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    seed(place);
    const Shift shift = computeShift(connection, cashier);
    const amounts::Money counted = amounts::ParseAmount("310.00");
    const SettleOutcome first =
        settleShift(connection, shift, "李收费", counted, "  少收一角  ", evening);
    QCOMPARE(int(first.result), int(SettleOutcome::Settled));
    const Settlement& made = first.settlement;
    // The settlement number ends in 001 for the day's first settlement, and the second one below
    // ends in 002.
    QCOMPARE(made.jzh, QStringLiteral("JZ20261213001"));
    QCOMPARE(made.difference, amounts::ParseAmount("-0.41"));
    QCOMPARE(made.note, QStringLiteral("少收一角"));
    // The stamp reaches 0002's five outpatient rows, both inpatient rows and the void, but not
    // 0003's receipt.
    QCOMPARE(place.scalar("select count(*) from tmz where jzh='JZ20261213001'").toInt(), 5);
    QCOMPARE(place.scalar("select count(*) from tzy where jzh='JZ20261213001'").toInt(), 2);
    QCOMPARE(place.scalar("select count(*) from tvoid where jzh='JZ20261213001'").toInt(), 1);
    QVERIFY(place.scalar("select jzh from tmz where num='0000000003'").isNull()); // 0003's
    QCOMPARE(storeSum(place, "select diff from tjz"), made.difference);
    QCOMPARE(storeSum(place, "select expected from tjz"), shift.expected);
    // The per-kind rows add up to the two nets: 40.11 + (−499.71) = −459.60.
    QCOMPARE(storeSum(place, "select sum(received) from tjzkind where jzh='JZ20261213001'"),
             amounts::AddAmounts(shift.kinds[0].net, shift.kinds[1].net));
    QCOMPARE(storeSum(place, "select received-paidout from tjzpay where zffs='现金'"),
             shift.expected);

    QString error;
    // The second field of the third entry of settlementFills is the printed body. It shows the
    // expected 310.41 and the 0.41 shortage.
    const QString printed =
        settlementFills(storedSettlements(connection, 10, &error)->first()).at(2).second;
    QVERIFY(printed.contains("310.41"));
    QVERIFY(printed.contains("短款 0.41 元"));

    // Settled: the receipts can no longer be voided; nothing later changes the settlement.
    const store::VoidOutcome refused =
        store::voidReceipt(connection, 0, "tmz", 1, "晚了", evening.addSecs(60));
    QCOMPARE(int(refused.result), int(store::VoidOutcome::Settled));
    // A new refund and a new receipt come after the settlement. The receipt can still be voided,
    // and the stored settlement's printed text and lines stay as they were.
    QVERIFY(place.exec("insert into tmz(num,name,operdate,zyf,hj,zffs,sky,prtime,yid) values("
                       "'0000000008','甲','2026-12-13',-5,-5,'现金','0002','2026-12-13 18:00:00',"
                       "2)"));
    QVERIFY(place.exec("insert into tmz(num,name,operdate,zyf,hj,zffs,sky,prtime) values("
                       "'0000000009','辛','2026-12-13',9,9,'现金','0002','2026-12-13 18:01:00')"));
    const qint64 later = place.scalar("select id from tmz where num='0000000009'").toLongLong();
    QCOMPARE(
        int(store::voidReceipt(connection, 0, "tmz", later, "重复", evening.addSecs(120)).result),
        int(store::VoidOutcome::Voided));
    const Settlement again = storedSettlements(connection, 10, &error)->first();
    QCOMPARE(settlementFills(again).at(2).second, printed);
    QCOMPARE(again.lines, made.lines);

    // The next settlement of the day takes the next number and only what came later.
    const Shift next = computeShift(connection, cashier);
    QCOMPARE(next.kinds[0].receipts, 2);
    QCOMPARE(next.expected, amounts::ParseAmount("-5"));
    const SettleOutcome second =
        settleShift(connection, next, "李收费", 0, "退费五元", evening.addSecs(600));
    QCOMPARE(int(second.result), int(SettleOutcome::Settled));
    QCOMPARE(second.settlement.jzh, QStringLiteral("JZ20261213002"));
    // After the second settlement nothing is left, and settling an empty shift stores nothing and
    // reports Empty.
    QVERIFY(computeShift(connection, cashier).isEmpty());
    QCOMPARE(int(settleShift(connection, computeShift(connection, cashier), "李收费", 0, "",
                             evening.addSecs(900))
                     .result),
             int(SettleOutcome::Empty));
}

// Two desks show the same shift; the first to settle wins, the other stores nothing and is
// told; so is a desk whose shift gained a receipt after it was shown.
void TestShift::twoDesksSettleOneShift() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    store::ReceiptConnection one(place.location());
    store::ReceiptConnection other(place.location());
    QVERIFY(one.open());
    QVERIFY(other.open());
    seed(place);
    // Both connections compute the same shift before either one settles.
    const Shift shownOne = computeShift(one, cashier);
    const Shift shownOther = computeShift(other, cashier);
    QCOMPARE(int(settleShift(one, shownOne, "李收费", shownOne.expected, "", evening).result),
             int(SettleOutcome::Settled));
    // The second desk's shift no longer matches the store, so it is refused, and only one
    // settlement row exists.
    QCOMPARE(int(settleShift(other, shownOther, "李收费", shownOther.expected, "", evening).result),
             int(SettleOutcome::Changed));
    QCOMPARE(place.scalar("select count(*) from tjz").toInt(), 1);

    QVERIFY(place.exec("insert into tmz(num,name,operdate,zyf,hj,zffs,sky,prtime) values("
                       "'0000000010','壬','2026-12-13',1,1,'现金','0002','2026-12-13 18:00:00')"));
    // The shift is computed after receipt 10 but before receipt 11. Settling it is refused, and
    // even receipt 10, which it did include, stays unstamped.
    const Shift stale = computeShift(one, cashier);
    QVERIFY(place.exec("insert into tmz(num,name,operdate,zyf,hj,zffs,sky,prtime) values("
                       "'0000000011','癸','2026-12-13',1,1,'现金','0002','2026-12-13 18:01:00')"));
    QCOMPARE(int(settleShift(one, stale, "李收费", stale.expected, "", evening).result),
             int(SettleOutcome::Changed));
    QCOMPARE(place.scalar("select count(*) from tjz").toInt(), 1);
    QVERIFY(place.scalar("select jzh from tmz where num='0000000010'").isNull());
}

// A store without accounts settles everything not yet settled, whoever stored it.
void TestShift::withoutAccountsEverythingIsSettled() {
    // Runs on SQLite only. One receipt has no account, and the scope with an empty account and
    // true takes it too.
    StoreRoute place{StoreRoute::Sqlite};
    store::ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    seed(place);
    QVERIFY(place.exec("update tmz set sky=null where num='0000000001'"));
    const Shift shift = computeShift(connection, {QString(), true});
    // Six receipts: 0002's five plus 0003's, with the account-less receipt among them. Number 4 is
    // still the only gap.
    QCOMPARE(shift.kinds[0].receipts, 6);
    QVERIFY(shift.kinds[0].gaps == QStringList{"0000000004"});
    const SettleOutcome outcome =
        settleShift(connection, shift, QString(), shift.expected, "", evening);
    QCOMPARE(int(outcome.result), int(SettleOutcome::Settled));
    QCOMPARE(place.scalar("select count(*) from tmz where jzh is null").toInt(), 0);
    // The settlement row's account reads as empty.
    QCOMPARE(place.scalar("select sky from tjz").toString(), QString());
}

// Every row is checked against an expected 410.41. An exact count needs no note, and a difference
// needs a note that is not blank once trimmed, as the single-space row shows. The count must be a
// non-negative number with at most two decimals. The note may not hold a direction-override
// character and may not exceed 200 characters, so 201 are refused.
void TestShift::countRefusals_data() {
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("exact") << "410.41"
                           << ""
                           << "";
    QTest::newRow("short with a note") << "400"
                                       << "找零有误"
                                       << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "实点现金：请填写金额";
    QTest::newRow("not a number") << "四百"
                                  << ""
                                  << "实点现金：请填写金额";
    QTest::newRow("negative") << "-1"
                              << "x"
                              << "实点现金：金额不能为负数";
    QTest::newRow("three decimals") << "410.415"
                                    << "x"
                                    << "实点现金：金额最多两位小数";
    QTest::newRow("difference without a note") << "410"
                                               << " "
                                               << "实点现金与应收现金不符，请填写长短款说明";
    QTest::newRow("note turning the text") << "410"
                                           << "少\u202e收"
                                           << "长短款说明含有无法保存的字符";
    QTest::newRow("long note") << "410" << QString(201, QChar(u'多')) << "长短款说明最多 200 个字";
}

void TestShift::countRefusals() {
    QFETCH(QString, counted);
    QFETCH(QString, note);
    QFETCH(QString, refusal);
    // The amount starts at −1, so an accepted count that did not write it would fail. On
    // acceptance it must equal the parsed input, so "400" gives 400.00.
    amounts::Money amount = -1;
    QCOMPARE(countRefusal(counted, note, amounts::ParseAmount("410.41"), &amount), refusal);
    if (refusal.isEmpty())
        QCOMPARE(amount, amounts::ParseAmount(counted.toStdString()));
}

// No GUI application object is created, because these tests use only the store and amounts.
QTEST_GUILESS_MAIN(TestShift)
#include "test_shift.moc"
