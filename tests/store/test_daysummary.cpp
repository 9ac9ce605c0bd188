// The day summaries and the runs of receipt numbers the store keeps with every receipt, void
// and refund: after a random mix of everything that writes receipts (the desk's saves, voids
// and refunds, an older program's rows, rows changed and deleted by hand) they equal what the
// receipts recount, and the day report read from them equals the store's own sums to the fen,
// on every store route; a summary edited by hand is named by the store's check.
#include "receipts/dayreport.h"
#include "receipts/desk.h"
#include "receipts/numbergaps.h"
#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "receipts/refund.h"
#include "store/chaincheck.h"
#include "store/clock.h"
#include "store/daysummary.h"
#include "store/numbering.h"
#include "store/receiptlog.h"
#include "store/summarycheck.h"
#include "storeroutes.h"

#include <QRandomGenerator>
#include <set>

using namespace receipts;

namespace {

// The empty entry means some receipts carry no payment method; rng.bounded(4) picks from all four
// entries.
const QStringList payments{"现金", "医保", "微信", ""};

// Builds yuan 0–499 and fen 0–99, with the fen padded to two digits: 7 and 5 give "7.05".
QString randomAmount(QRandomGenerator& rng) {
    return QStringLiteral("%1.%2")
        .arg(rng.bounded(500))
        .arg(rng.bounded(100), 2, 10, QLatin1Char('0'));
}

// A receipt of the kind as a page fills it: random fees and their exact total, a payment method
// and a clerk out of a few, the desk's day.
ReceiptValues randomReceipt(const ReceiptKind& kind, QRandomGenerator& rng, const QDate& day) {
    ReceiptValues values;
    amounts::Money total = 0;
    for (const ReceiptField& field : kind.fields) {
        const QString control = QLatin1String(field.control);
        switch (field.role) {
        case FieldRole::Number:
            // A placeholder; the number each receipt gets comes from desk.nextNumber at the save.
            values << "0000000000";
            break;
        case FieldRole::Date:
            values << day.toString("yyyy-MM-dd");
            break;
        case FieldRole::Days:
            values << QString::number(rng.bounded(1, 30));
            break;
        case FieldRole::Fee: {
            // bounded(3) gives 0 a third of the time, so about one fee in three is "0". Each fee
            // is parsed into the running total, and the Total field prints that total, so it
            // equals exactly the fees that come before it in kind.fields.
            const QString fee = rng.bounded(3) ? randomAmount(rng) : QStringLiteral("0");
            total += amounts::ParseAmount(fee.toStdString());
            values << fee;
            break;
        }
        case FieldRole::Amount:
            values << randomAmount(rng);
            break;
        case FieldRole::Total:
            values << QString::fromStdString(amounts::FormatAmount(total));
            break;
        case FieldRole::Text:
            // Controls whose name contains "zffs" get a payment method, "jsy" gets one of two
            // clerks, and any other text field gets a patient name.
            values << (control.contains("zffs") ? payments[rng.bounded(4)]
                       : control == "jsy"       ? QStringList{"王五", "李四"}[rng.bounded(2)]
                                                : QStringLiteral("病人%1").arg(rng.bounded(100)));
            break;
        default:
            values << "";
        }
    }
    return values;
}

// A receipt this test stored: its kind, the id of its row, and its printed number. Voids, refunds,
// edits and deletes are picked from these.
struct Stored {
    const ReceiptKind* kind;
    qint64 id;
    QString number;
};

// What the store's own sum() gives for an amount column over the receipts counted in the
// range, less those voided in it, in fen; with `voidsOnly` the voided ones alone.
qint64 storeFen(StoreRoute& place, const ReceiptKind& kind, const QString& expression,
                const QString& from, const QString& to, bool voidsOnly = false) {
    // Receipts are taken by the kind's counted day, but voids are taken by the day of the void. A
    // receipt printed in the range but voided after it is therefore not subtracted, while a void
    // in the range of an older receipt is. For example, 3000 fen printed less 500 fen voided gives
    // 2500.
    const QString printed =
        QStringLiteral("select coalesce(round(sum(%1)*100),0) from %2 t where %3 between '%4' "
                       "and '%5'")
            .arg(expression, QLatin1String(kind.table), kind.countedDay("t."), from, to);
    // substr(v.voided,1,10) keeps the date part: '2026-12-01 09:00:00' gives '2026-12-01'.
    const QString voided =
        QStringLiteral("select coalesce(round(sum(%1)*100),0) from tvoid v join %2 t on "
                       "t.id=v.receipt where v.itype=%3 and substr(v.voided,1,10) between '%4' "
                       "and '%5'")
            .arg(expression, QLatin1String(kind.table))
            .arg(kind.itype)
            .arg(from, to);
    const qint64 voids = place.scalar(voided).toLongLong();
    return voidsOnly ? voids : place.scalar(printed).toLongLong() - voids;
}

qint64 storeCount(StoreRoute& place, const QString& statement) {
    return place.scalar(statement).toLongLong();
}

// The gaps between the lowest and the highest number, counted from every number held.
NumberGaps gapsFromNumbers(StoreRoute& place, const ReceiptKind& kind, qint64 lowest,
                           qint64 highest) {
    // Every number in the table is held, from any day, so a number stored on another day fills a
    // gap in this range. A num that is not numeric converts to 0.
    std::set<qint64> held;
    for (const QVariantList& row :
         place.rows(QStringLiteral("select num from %1").arg(QLatin1String(kind.table))))
        held.insert(row[0].toString().toLongLong());
    NumberGaps gaps;
    // Walks each integer from lowest to highest and lists the missing ones, padded, up to
    // listedGaps, counting the rest in more. For example, lowest 1, highest 5 and held {1,2,5}
    // give the gaps 3 and 4.
    for (qint64 n = lowest; n <= highest; ++n)
        if (!held.count(n)) {
            if (gaps.listed.size() < listedGaps)
                gaps.listed << store::padReceiptNumber(QString::number(n));
            else
                ++gaps.more;
        }
    return gaps;
}

} // namespace

class TestDaySummary : public QObject {
    Q_OBJECT
private slots:
    void randomMixAgreesWithTheReceipts_data() { everyStoreRoute(); }
    void randomMixAgreesWithTheReceipts();
    void editedSummaryIsNamed_data();
    void editedSummaryIsNamed();
};

void TestDaySummary::randomMixAgreesWithTheReceipts() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    // The working directory is a temporary one for the duration of the test and is restored at the
    // end.
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    store::Clock clock;
    // Receipt days follow this clock, which only the test moves forward.
    clock.setNow(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    Desk desk(place.location(), clock);
    QVERIFY2(desk.connection().open(), qPrintable(desk.connection().lastError()));
    // The seed depends on the route, so each route replays its own mix the same way every time.
    QRandomGenerator rng(20261213 + route);
    std::vector<Stored> stored;
    const std::vector<store::Account> cashiers{{1, "001", "甲", "cashier", true},
                                               {2, "002", "乙", "cashier", true}};
    int older = 0;
    // action is 0–19: 0–8 save (9 in 20), 9–11 void, 12–13 refund, 14–16 move the clock, 17 an
    // older program's row, 18 a hand change, 19 a hand delete. The later branches fall through to
    // nothing when their condition fails.
    for (int step = 0; step < 400; ++step) {
        const int action = rng.bounded(20);
        const ReceiptKind& kind = rng.bounded(2) ? inpatientKind() : outpatientKind();
        if (action < 9) {
            // Two saves in three are made with a cashier on duty, and one in three with nobody on
            // duty.
            if (rng.bounded(3))
                desk.setOnDuty(cashiers[rng.bounded(2)]);
            else
                desk.setOnDuty(std::nullopt);
            const QString number = desk.nextNumber(kind.itype);
            const store::SaveOutcome saved =
                desk.storeReceipt(receiptRow(kind, randomReceipt(kind, rng, clock.today())),
                                  number.toLongLong(), number, true);
            QVERIFY2(saved.result == store::SaveOutcome::Stored, qPrintable(saved.error));
            // The new row is taken to be the table's highest id.
            const qint64 id =
                place
                    .scalar(QStringLiteral("select max(id) from %1").arg(QLatin1String(kind.table)))
                    .toLongLong();
            stored.push_back({&kind, id, saved.numberText});
            if (rng.bounded(8) == 0) // a number skipped, as a cashier may set the counter
                QVERIFY(place.exec(QStringLiteral("update tnum set num=num+%1 where itype=%2")
                                       .arg(rng.bounded(1, 4))
                                       .arg(kind.itype)));
        } else if (action < 12 && !stored.empty()) {
            const Stored& r = stored[rng.bounded(int(stored.size()))];
            // The outcome is not checked; the store's counts are compared at the end whatever the
            // void did.
            store::voidReceipt(desk.connection(), r.kind->itype, QLatin1String(r.kind->table), r.id,
                               "开错", clock.now());
        } else if (action < 14 && !stored.empty()) {
            const Stored& r = stored[rng.bounded(int(stored.size()))];
            const Refundable what = refundable(desk.connection(), *r.kind, r.id, r.number);
            if (!what.refusal.isEmpty())
                continue;
            QStringList amounts;
            for (const RefundLine& line : what.lines)
                amounts << QString::fromStdString(amounts::FormatAmount(
                    rng.bounded(2) ? line.refundable : line.refundable / 2 / 100 * 100));
            const QString number = desk.nextNumber(r.kind->itype);
            const RefundOutcome refund =
                storeRefund(desk, *r.kind, r.id, number, what, amounts, "多收");
            // Only a refund without an error is kept, with the table's highest id as its row.
            if (refund.error.isEmpty())
                stored.push_back({r.kind,
                                  place
                                      .scalar(QStringLiteral("select max(id) from %1")
                                                  .arg(QLatin1String(r.kind->table)))
                                      .toLongLong(),
                                  refund.number});
        } else if (action < 17) {
            // The clock moves forward by 3600 times 1 to 29.
            clock.advance(3600 * rng.bounded(1, 30));
        } else if (action == 17) {
            // An older program's receipt: no print time, no cashier, filed on its typed day.
            QVERIFY(
                place.exec(QStringLiteral("insert into %1(num,name,%2,hj) values('%3','旧',"
                                          "'%4',%5)")
                               .arg(QLatin1String(kind.table), QLatin1String(kind.dayColumn))
                               .arg(9000 + ++older)
                               .arg(clock.today().addDays(-rng.bounded(3)).toString("yyyy-MM-dd"))
                               .arg(randomAmount(rng))));
        } else if (action == 18 && !stored.empty()) {
            // A row changed by hand: its amount, its payment method or its number.
            const Stored& r = stored[rng.bounded(int(stored.size()))];
            // One of three changes: the amount plus 1, the payment method, or the number set to
            // 8000 + step.
            const QString change =
                QStringList{"hj=hj+1", "zffs='支付宝'",
                            "num='" + QString::number(8000 + step) + "'"}[rng.bounded(3)];
            QVERIFY(place.exec(QStringLiteral("update %1 set %2 where id=%3")
                                   .arg(QLatin1String(r.kind->table), change)
                                   .arg(r.id)));
        } else if (action == 19 && stored.size() > 10) {
            // A row deleted by hand, perhaps a day's lowest or highest.
            const std::size_t at = rng.bounded(int(stored.size()));
            QVERIFY(place.exec(QStringLiteral("delete from %1 where id=%2")
                                   .arg(QLatin1String(stored[at].kind->table))
                                   .arg(stored[at].id)));
            stored.erase(stored.begin() + std::ptrdiff_t(at));
        }
    }

    // The mix held every kind of change.
    QVERIFY(storeCount(place, "select count(*) from tvoid") > 0);
    // Refund rows are those with yid set.
    QVERIFY(storeCount(place, "select count(*) from tmz where yid is not null") +
                storeCount(place, "select count(*) from tzy where yid is not null") >
            0);
    // The check fills check.faults; an empty list means every summary matched its receipts.
    store::Verification check;
    store::checkDaySummaries(desk.connection(), check);
    QVERIFY2(check.faults.isEmpty(), qPrintable(check.faults.join('\n')));

    // Every day on its own and the whole range: the report against the store's own sums.
    QList<std::pair<QDate, QDate>> ranges{{QDate(2026, 11, 28), clock.today()}};
    for (QDate day(2026, 11, 28); day <= clock.today(); day = day.addDays(1))
        ranges.append({day, day});
    for (const auto& [from, to] : ranges) {
        const QString a = from.toString("yyyy-MM-dd"), b = to.toString("yyyy-MM-dd");
        QString error;
        const DayReport report = computeDayReport(desk.connection(), from, to, &error);
        QCOMPARE(error, QString());
        for (const KindDay& day : report.kinds) {
            const ReceiptKind& kind = *day.kind;
            const QString table = QLatin1String(kind.table);
            const QString where =
                QStringLiteral("%1 between '%2' and '%3'").arg(kind.countedDay(), a, b);
            // Refund rows live in the same table, so they are also counted among the receipts.
            QCOMPARE(
                day.receipts,
                storeCount(place,
                           QStringLiteral("select count(*) from %1 where %2").arg(table, where)));
            QCOMPARE(day.refunds,
                     storeCount(place, QStringLiteral("select count(*) from %1 where %2 and yid "
                                                      "is not null")
                                           .arg(table, where)));
            QCOMPARE(day.voided,
                     storeCount(place, QStringLiteral("select count(*) from tvoid v join %1 t on "
                                                      "t.id=v.receipt where v.itype=%2 and "
                                                      "substr(v.voided,1,10) between '%3' and "
                                                      "'%4'")
                                           .arg(table)
                                           .arg(kind.itype)
                                           .arg(a, b)));
            // Each field's sum is in hundredths of a fen, so dividing by 100 gives the fen that
            // storeFen returns.
            for (const auto& [field, sum] : day.sums)
                QVERIFY2(sum / 100 == storeFen(place, kind, field->column, a, b),
                         qPrintable(QStringLiteral("%1 %2 %3").arg(table, a, field->column)));
            QCOMPARE(day.voidTotal / 100, storeFen(place, kind, "hj", a, b, true));
            // The money moved is the paid column, less the deposit column when the kind has one.
            const QString moved =
                kind.depositColumn ? QStringLiteral("%1-%2").arg(QLatin1String(kind.paidColumn),
                                                                 QLatin1String(kind.depositColumn))
                                   : QString::fromLatin1(kind.paidColumn);
            QCOMPARE(day.moved / 100, storeFen(place, kind, moved, a, b));
            // Each grouping splits the same money, so the totals of every grouping must add up to
            // moved.
            for (const auto& [field, totals] : day.groups) {
                amounts::Money grouped = 0;
                for (const auto& [key, sum] : totals)
                    grouped += sum;
                QCOMPARE(grouped, day.moved);
            }
            // A range without receipts has no lowest or highest number to compare.
            if (day.receipts == 0)
                continue;
            const qint64 lowest = storeCount(
                place, QStringLiteral("select min(cast(num as integer)) from %1 where %2")
                           .arg(table, where));
            const qint64 highest = storeCount(
                place, QStringLiteral("select max(cast(num as integer)) from %1 where %2")
                           .arg(table, where));
            QCOMPARE(day.lowest.toLongLong(), lowest);
            QCOMPARE(day.highest.toLongLong(), highest);
            // Gaps are counted over the whole table's numbers.
            const NumberGaps gaps = gapsFromNumbers(place, kind, lowest, highest);
            QCOMPARE(day.gaps, gaps.listed);
            QCOMPARE(day.moreGaps, gaps.more);
        }
    }
    QDir::setCurrent(previous);
}

void TestDaySummary::editedSummaryIsNamed_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("fault");
    // The stored moved is in fen: 1250 plus 100 is 1350, which reads as 13.50 against the 12.50
    // recounted from the one outpatient receipt.
    QTest::newRow("an amount") << "update tmz_days set moved=moved+100"
                               << "门诊日汇总 2026-12-01（空，现金）的实收金额与收据不符：记为 "
                                  "13.50，收据算得 12.50";
    QTest::newRow("a count") << "update tzy_days set receipts=2"
                             << "住院日汇总 2026-12-01（空，现金，王五）的收据张数与收据不符：记为 "
                                "2，收据算得 1";
    // With the row gone, the day and key of the receipt have no summary left.
    QTest::newRow("a row gone") << "delete from tmz_days"
                                << "门诊日汇总缺少 2026-12-01（空，现金）的一行";
    // Copies each outpatient summary onto 2026-12-02, a day that has no receipts.
    QTest::newRow("a row too many")
        << "insert into tmz_days select '2026-12-02',sky,zffs,receipts,refunds,voided,lowest,"
           "highest,refundsum,voidsum,moved,zyf,xyf,tszxf,hyzjf,czzsf,ssf,qtf,hj from tmz_days"
        << "门诊日汇总多出 2026-12-02（空，现金），没有收据与之对应";
    // The fault text names 门诊, so itype 0 is the outpatient run here; the run's high end no longer
    // matches the numbers.
    QTest::newRow("a run") << "update tnumspan set high=5 where itype=0"
                           << "门诊收据的票号区间与收据不符（1 段，收据算得 1 段）";
}

// A summary or run changed by hand is named, day, key and figure.
void TestDaySummary::editedSummaryIsNamed() {
    QFETCH(QString, edit);
    QFETCH(QString, fault);
    // This test runs on the SQLite route only.
    StoreRoute place(StoreRoute::Sqlite);
    store::ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    // One outpatient receipt of 12.50 and one inpatient receipt of 3.00 are written with plain
    // SQL, both paid in cash on 2026-12-01; only the inpatient one has a clerk.
    QVERIFY(place.exec("insert into tmz(num,name,operdate,zyf,hj,zffs,prtime) values('0000000001',"
                       "'甲','2026-12-01',12.5,12.5,'现金','2026-12-01 09:00:00')"));
    QVERIFY(
        place.exec("insert into tzy(num,name,jsrq,cwf,hj,ysk,yjk,zffs,jsy,prtime) values("
                   "'0000000001','乙','2026-12-01',3,3,0,3,'现金','王五','2026-12-01 09:00:00')"));
    // The check is clean before the edit, so the one fault expected afterward comes from the edit
    // alone.
    store::Verification clean;
    store::checkDaySummaries(connection, clean);
    QCOMPARE(clean.faults, QStringList());
    QVERIFY2(place.exec(edit), qPrintable(edit));
    store::Verification check;
    store::checkDaySummaries(connection, check);
    QCOMPARE(check.faults, QStringList{fault});
}

QTEST_GUILESS_MAIN(TestDaySummary)
#include "test_daysummary.moc"
