// The desks' signed, chained ledgers on every store route: each receipt a desk stores appends
// an entry in the receipt's own transaction; the chain verifies; every kind of tampering is
// found and named; two desks keep a chain each; a ledger that cannot be written stores nothing.
#include "receipts/desk.h"
#include "receipts/receiptrecord.h"
#include "receiptvalues.h"
#include "store/clock.h"
#include "store/ledger.h"
#include "store/numbering.h"
#include "store/verification.h"
#include "storeroutes.h"

namespace {

// Stores one receipt at the desk with the next number; its outcome's result.
int print(receipts::Desk& desk, const QString& name, const QString& fee) {
    // Each call takes the desk's next number, so calls in a row store consecutive receipts. The
    // outcome's result comes back as an int so QCOMPARE can set it against a SaveOutcome value.
    const QString number = desk.nextNumber(0);
    return int(desk.storeReceipt(receipts::receiptRow(receipts::outpatientKind(),
                                                      outpatientValues(name, fee)),
                                 store::parseReceiptNumber(number), number, true)
                   .result);
}

// Two desks on one store location, sharing a single Clock and a folder for their key files.
// Members are built in the order they are declared, so clock exists before it is handed to one and
// other in the initializer list.
struct TwoDesks {
    explicit TwoDesks(StoreRoute& place)
        : one(place.location(), clock), other(place.location(), clock) {
        // The clock is set once both desks are built; every entry and receipt stamped afterwards
        // carries this fixed moment.
        clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
    }
    QTemporaryDir keys;
    store::Clock clock;
    receipts::Desk one;
    receipts::Desk other;
};

} // namespace

class TestLedger : public QObject {
    Q_OBJECT
private slots:
    void tamperingIsFound_data();
    void tamperingIsFound();
    void twoDesksKeepAChainEach_data() { everyStoreRoute(); }
    void twoDesksKeepAChainEach();
    void noLedgerNoReceipt();
};

// Each row is a route, the SQL that tampers with the stored receipts or ledger, and the fault
// texts the verifier must report, in the order it reports them.
void TestLedger::tamperingIsFound_data() {
    QTest::addColumn<int>("route");
    QTest::addColumn<QString>("tampering");
    QTest::addColumn<QStringList>("faults");
    // The desk's start is entry 1; receipts 0000000001–0000000003 are entries 2–4.
    const struct {
        const char* name;
        const char* tampering;
        QStringList faults;
    } cases[] = {
        {"untouched", "", {}},
        {"an amount",
         "update tmz set hj=0.5,zyf=0.5 where num='0000000002'",
         {"收据 0000000002：金额与签名记录不符"}},
        {"a name",
         "update tmz set name='李四' where num='0000000002'",
         {"收据 0000000002：姓名与签名记录不符"}},
        {"a number",
         "update tmz set num='0000000009' where num='0000000002'",
         {"收据 0000000002：票号与签名记录不符"}},
        {"a deleted receipt",
         "delete from tmz where num='0000000003'",
         {"收据 0000000003：已不在数据库中"}},
        {"reordered receipts",
         "update tmz set num='x' where num='0000000002';"
         "update tmz set num='0000000002' where num='0000000003';"
         "update tmz set num='0000000003' where num='x'",
         {"收据 0000000002：票号与签名记录不符", "收据 0000000003：票号与签名记录不符"}},
        {"a receipt without an entry",
         // (printed after the ledger began by every clock: the server's is the real one)
         "insert into tmz(num,name,hj,zyf,prtime) values('0000000009','王五',5,5,"
         "'2099-12-31 09:00:00')",
         {"收据 0000000009：没有签名记录"}},
        {"a deleted entry",
         "delete from tledger where seq=3",
         {"第 4 条（收据 0000000003）：前面缺少第 3 条",
          "第 4 条（收据 0000000003）：与前一条的链接断开",
          "第 4 条（收据 0000000003）：二维码签名与签名记录不符", "收据 0000000002：没有签名记录"}},
        {"an entry's text",
         "update tledger set content=replace(content,'hj=2.00','hj=0.20') where seq=3",
         {"第 3 条（收据 0000000002）：内容与哈希不符",
          "第 3 条（收据 0000000002）：二维码签名与签名记录不符",
          "收据 0000000002：金额与签名记录不符"}},
        {"an entry's number column",
         "update tledger set num='0000000007' where seq=3",
         {"第 3 条（收据 0000000007）：记录的列与签名记录不符",
          "第 3 条（收据 0000000007）：二维码签名与签名记录不符"}},
    };
    // Every case runs on all three routes, so the ten cases give thirty rows, each named "<case>,
    // route <n>".
    for (const auto& c : cases)
        for (const int route :
             {int(StoreRoute::Sqlite), int(StoreRoute::Odbc), int(StoreRoute::Postgres)})
            QTest::newRow(qPrintable(QStringLiteral("%1, route %2").arg(c.name).arg(route)))
                << route << QString::fromUtf8(c.tampering) << c.faults;
}

// Desk one starts its ledger and stores three receipts, the tampering is applied behind its back,
// and verifyStore must name exactly the expected faults.
void TestLedger::tamperingIsFound() {
    QFETCH(int, route);
    QFETCH(QString, tampering);
    QFETCH(QStringList, faults);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    TwoDesks desks(place);
    QCOMPARE(desks.one.prepareLedger(desks.keys.filePath("one.key")), QString());
    for (const char* fee : {"1.00", "2.00", "3.00"})
        QCOMPARE(print(desks.one, "张三", fee), int(store::SaveOutcome::Stored));
    // Four entries: the desk's start plus one per receipt, numbered 1 to 4 without a gap.
    QCOMPARE(place.scalar("select count(*) from tledger").toInt(), 4);
    QCOMPARE(place.scalar("select max(seq) from tledger").toInt(), 4);
    // SkipEmptyParts makes the untouched case, whose text is empty, run no statement at all.
    for (const QString& statement : tampering.split(';', Qt::SkipEmptyParts))
        QVERIFY(place.exec(statement));
    const store::Verification found = store::verifyStore(desks.one.connection());
    // Deleting entry 3 leaves two receipt entries to count; every other case keeps all three.
    QCOMPARE(found.byWhat.value("receipt"), tampering.contains("delete from tledger") ? 2 : 3);
    QCOMPARE(found.clean(), faults.isEmpty());
    // The count must match first. endsWith then checks each fault in order and leaves unchecked
    // whatever the verifier writes before the expected text.
    QVERIFY2(found.faults.size() == faults.size(), qPrintable(found.faults.join(" | ")));
    for (qsizetype i = 0; i < faults.size(); ++i)
        QVERIFY2(found.faults[i].endsWith(faults[i]), qPrintable(found.faults.join(" | ")));
}

// Interleaved, each desk's entries follow each other without gaps and verify; an entry
// re-signed with the other desk's key is named.
void TestLedger::twoDesksKeepAChainEach() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    // Each desk gets its own key file, so each signs a chain of its own on the shared store.
    TwoDesks desks(place);
    QCOMPARE(desks.one.prepareLedger(desks.keys.filePath("one.key")), QString());
    QCOMPARE(desks.other.prepareLedger(desks.keys.filePath("other.key")), QString());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(print(desks.one, "甲", "1.00"), int(store::SaveOutcome::Stored));
        QCOMPARE(print(desks.other, "乙", "2.00"), int(store::SaveOutcome::Stored));
    }
    // One row per desk that prepared a ledger.
    QCOMPARE(place.scalar("select count(*) from tdesk").toInt(), 2);
    for (receipts::Desk* desk : {&desks.one, &desks.other}) {
        const QString id = desk->deskKey()->id();
        // Four entries per desk: its start and its three receipts, even though the desks took
        // turns.
        QCOMPARE(place.scalar("select count(*) from tledger where desk='" + id + "'").toInt(), 4);
    }
    // The check starts from desk one's connection yet covers both desks and all six receipts.
    const store::Verification clean = store::verifyStore(desks.one.connection());
    QVERIFY2(clean.clean(), qPrintable(clean.faults.join(" | ")));
    QCOMPARE(clean.desks, 2);
    QCOMPARE(clean.receiptsChecked, 6);
    // The other desk's key signs a changed entry of the first desk's chain.
    const QString id = desks.one.deskKey()->id();
    // Desks alternate on one numbering, so desk one stores 0000000001, 0000000003 and 0000000005.
    // Its entry 2 is therefore receipt 0000000001 at 1.00, and its entry 3 is receipt 0000000003.
    const QString content =
        place.scalar("select content from tledger where desk='" + id + "' and seq=2").toString();
    const QString forged = QString(content).replace("hj=1.00", "hj=9.00");
    // The hash is recomputed over the forged text, so content and hash agree. Only the signature
    // by the wrong key, the broken link and the receipt's amount give the forgery away.
    const QByteArray hash = store::sha256(forged.toUtf8());
    QVERIFY(place.exec(
        QStringLiteral("update tledger set content='%1',hash='%2',signature='%3' "
                       "where desk='%4' and seq=2")
            .arg(forged, QString::fromLatin1(hash.toHex()),
                 QString::fromLatin1(store::sign(*desks.other.deskKey(), hash).toBase64()), id)));
    const QStringList faults = store::verifyStore(desks.one.connection()).faults;
    // The next entry's link and its QR code's chain value both point at the true entry.
    const QStringList expected{"第 2 条（收据 0000000001）：签名无效",
                               "第 2 条（收据 0000000001）：二维码签名与签名记录不符",
                               "第 3 条（收据 0000000003）：与前一条的链接断开",
                               "第 3 条（收据 0000000003）：二维码签名与签名记录不符",
                               "收据 0000000001：金额与签名记录不符"};
    QCOMPARE(faults.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(faults[i].endsWith(expected[i]), qPrintable(faults.join(" | ")));
}

// The entry goes in with its receipt or neither does.
void TestLedger::noLedgerNoReceipt() {
    // SQLite alone: the trigger below uses SQLite syntax, and that route needs no REQUIRE_ROUTE
    // check here.
    StoreRoute place{StoreRoute::Sqlite};
    TwoDesks desks(place);
    QCOMPARE(desks.one.prepareLedger(desks.keys.filePath("one.key")), QString());
    // prepareLedger has already written the start entry. From here on, every insert into tledger
    // aborts, which makes the receipt's own entry fail.
    QVERIFY(place.exec("create trigger no_entries before insert on tledger begin select "
                       "raise(abort,'ledger refused'); end"));
    // Neither the receipt row nor the advance of the numbering counter survives: the counter for
    // kind 0 is still 0.
    QCOMPARE(print(desks.one, "张三", "1.00"), int(store::SaveOutcome::Failed));
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 0);
    QCOMPARE(place.scalar("select num from tnum where itype=0").toInt(), 0);
}

QTEST_GUILESS_MAIN(TestLedger)
#include "test_ledger.moc"
