// Every record that changes the store is an entry of its desk's chain and is checked against
// it: voids, reprints, settlements, clears, restores, key changes; the journal an auditor
// takes away checks without any store and names what was changed in it; 验票 answers each
// state of a receipt and each forgery; a start checks only what came since the last one.
#include "receipts/desk.h"
#include "receipts/receiptrecord.h"
#include "receipts/refund.h"
#include "receipts/settlement.h"
#include "receipts/shift.h"
#include "receiptvalues.h"
#include "store/backup.h"
#include "store/clock.h"
#include "store/importer.h"
#include "store/journal.h"
#include "store/ledger.h"
#include "store/numbering.h"
#include "store/receiptlog.h"
#include "store/restore.h"
#include "store/ticketcheck.h"
#include "store/verification.h"
#include "storeroutes.h"

namespace {

// The one receipt kind that every print, refund and refundable lookup below uses, so the rows
// built and the lines offered for refund come from the same kind.
const receipts::ReceiptKind& outpatients = receipts::outpatientKind();

// A desk with its key on a store, printing outpatient receipts.
struct SigningDesk {
    // The members are built in the order they are declared (keys, clock, desk), so the clock
    // handed to the desk exists before the desk is built; reordering the fields would pass it an
    // unconstructed clock.
    explicit SigningDesk(StoreRoute& place) : desk(place.location(), clock) {
        // A fixed start time makes every entry's timestamp predictable: the first print advances
        // to 08:01:00, which the message checked in timeNeverGoesBack depends on.
        clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
        // prepareLedger reports failure as non-empty text, and a constructor cannot use QVERIFY,
        // so a missing key aborts the whole run instead of failing one test.
        if (!desk.prepareLedger(keys.filePath("desk.key")).isEmpty())
            qFatal("no desk key");
    }
    // Stores a receipt; its id.
    qint64 print(const QString& name, const QString& fee) {
        // Each print moves the clock one minute ahead, so successive entries carry strictly later
        // times unless a test turns the clock back itself.
        clock.advance(60);
        // The 0 is the same first argument that voidReceipt and checkTicket get below; the number
        // text is parsed back into the numeric form saved beside it.
        const QString number = desk.nextNumber(0);
        const store::SaveOutcome saved =
            desk.storeReceipt(receipts::receiptRow(outpatients, outpatientValues(name, fee)),
                              store::parseReceiptNumber(number), number, true);
        // Callers go on to use the returned id, so a save that did not store is fatal here rather
        // than a silent -1 later.
        if (saved.result != store::SaveOutcome::Stored)
            qFatal("not stored");
        // The id is read back by the saved number on the desk's own connection; with no matching
        // row the result is -1, which later id comparisons would reject.
        QSqlQuery id(desk.connection().database());
        id.exec(QStringLiteral("select id from tmz where num='%1'").arg(saved.numberText));
        return id.next() ? id.value(0).toLongLong() : -1;
    }
    // The clock steps forward before the void so its entry comes after the receipt's. The desk's
    // signer is passed so the void becomes a signed entry of the chain.
    store::VoidOutcome::Result voidIt(qint64 id, const QString& reason) {
        clock.advance(60);
        return store::voidReceipt(desk.connection(), 0, "tmz", id, reason, clock.now(), nullptr,
                                  {{}, {}, desk.signer()})
            .result;
    }
    // A full check with the default arguments. startChecksOnlyWhatIsNew calls verifyStore directly
    // to pass previous heads.
    store::Verification verify() { return store::verifyStore(desk.connection()); }

    QTemporaryDir keys;
    store::Clock clock;
    receipts::Desk desk;
};

// Only used to turn fault and note lists into one readable failure message.
QString joined(const QStringList& lines) {
    return lines.join(" | ");
}

// Faults must match in count and order, but each found fault only has to end with the expected
// text, so any prefix before it is ignored; two empty lists match, which is the untouched case.
bool endsWithEach(const QStringList& found, const QStringList& expected) {
    if (found.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < expected.size(); ++i)
        if (!found[i].endsWith(expected[i]))
            return false;
    return true;
}

} // namespace

class TestVerification : public QObject {
    Q_OBJECT
private slots:
    void everyRecordIsChecked_data();
    void everyRecordIsChecked();
    void clearAndRestoreAreSeen();
    void keyChangeRetiresTheOldKey();
    void journal_data();
    void journal();
    void ticket_data();
    void ticket();
    void startChecksOnlyWhatIsNew();
    void timeNeverGoesBack();
    void importKeepsTheChainsAndSaysSo();
};

// Voids, reprints and a settlement verify clean; then each kind of tampering with them is
// named by the record it concerns.
void TestVerification::everyRecordIsChecked_data() {
    // The route is stored as an int and cast back to StoreRoute::Kind in the test.
    QTest::addColumn<int>("route");
    QTest::addColumn<QString>("tampering");
    QTest::addColumn<QStringList>("faults");
    // Seven tamperings, each crossed with three routes below, gives twenty-one rows; a case's
    // faults must appear in exactly the listed order.
    const struct {
        const char* name;
        const char* tampering;
        QStringList faults;
    } cases[] = {
        {"untouched", "", {}},
        {"a void's reason",
         "update tvoid set reason='另一个原因'",
         {"收据 0000000002：作废记录与签名记录不符"}},
        // The settlement counted the void receipt as void: its recount no longer agrees.
        {"a deleted void",
         "delete from tvoid",
         {"收据 0000000002：作废记录已不在数据库中",
          "结账 JZ20261213001：门诊收据的合计与所结的收据不符"}},
        {"a void without an entry",
         "insert into tvoid(itype,receipt,num,reason,voided) select 0,id,num,'补录',"
         "'2099-12-31 12:00:00' from tmz where num='0000000003'",
         {"结账 JZ20261213001：门诊收据的合计与所结的收据不符",
          "收据 0000000003：作废记录没有签名记录"}},
        {"a settlement's counted cash",
         "update tjz set counted=0",
         {"结账 JZ20261213001：结账金额与签名记录不符"}},
        {"a settled receipt's amount changed with its settlement's figures",
         "update tmz set hj=100,zyf=100 where num='0000000001';"
         "update tjzkind set received=received+99 where itype=0",
         {"收据 0000000001：金额与签名记录不符",
          "结账 JZ20261213001：门诊收据的结账合计与签名记录不符"}},
        {"a receipt moved out of its settlement",
         "update tmz set jzh=null where num='0000000003'",
         {"结账 JZ20261213001：门诊收据的合计与所结的收据不符"}},
    };
    // The route number is part of the row name so that the three rows for one case have distinct
    // names.
    for (const auto& c : cases)
        for (const int route :
             {int(StoreRoute::Sqlite), int(StoreRoute::Odbc), int(StoreRoute::Postgres)})
            QTest::newRow(qPrintable(QStringLiteral("%1, route %2").arg(c.name).arg(route)))
                << route << QString::fromUtf8(c.tampering) << c.faults;
}

void TestVerification::everyRecordIsChecked() {
    QFETCH(int, route);
    QFETCH(QString, tampering);
    QFETCH(QStringList, faults);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    SigningDesk at(place);
    // Receipts are numbered 0000000001 to 0000000003 in print order; the table's tamperings refer
    // to the second (voided and reprinted) and the third.
    at.print("甲", "1.00");
    const qint64 second = at.print("乙", "2.00");
    at.print("丙", "3.00");
    // The void and the reprint both concern the second receipt, so the table's void tamperings
    // name 0000000002.
    QCOMPARE(int(at.voidIt(second, "写错姓名")), int(store::VoidOutcome::Voided));
    QCOMPARE(store::recordReprint(at.desk.connection(), 0, second, "0000000002", at.clock.now(), {},
                                  at.desk.signer()),
             QString());
    const receipts::Shift shift =
        receipts::computeShift(at.desk.connection(), receipts::ShiftScope{{}, true});
    // Settling with the shift's own expected amount as the counted cash makes the settlement agree
    // at first; the "counted cash" case then sets it to 0.
    QCOMPARE(int(receipts::settleShift(at.desk.connection(), shift, {}, shift.expected, {},
                                       at.clock.now(), at.desk.signer())
                     .result),
             int(receipts::SettleOutcome::Settled));
    // A case may hold several statements joined by ';'. Empty parts are dropped, so the untouched
    // case runs no statement at all.
    for (const QString& statement : tampering.split(';', Qt::SkipEmptyParts))
        QVERIFY(place.exec(statement));
    const store::Verification found = at.verify();
    QVERIFY2(endsWithEach(found.faults, faults), qPrintable(joined(found.faults)));
    // start, three receipts, the void, the reprint, the settlement
    QCOMPARE(found.entries, 7);
    QCOMPARE(found.byWhat.value("settlement"), 1);
    // The last report line sums up: the success text when there are no faults, otherwise the
    // number of faults, for example 2 for "a deleted void".
    QCOMPARE(found.report().last(),
             faults.isEmpty() ? QStringLiteral("校验通过：没有发现问题")
                              : QStringLiteral("校验失败：发现 %1 处问题").arg(faults.size()));
}

// A clear and a restore are entries of their own: the receipts a clear removed are not missed,
// and the restore names every chain's head before and after, so the rewind is seen.
void TestVerification::clearAndRestoreAreSeen() {
    // Backup, restore and clear are exercised on the SQLite route only.
    StoreRoute place{StoreRoute::Sqlite};
    SigningDesk at(place);
    at.print("甲", "1.00");
    QTemporaryDir files;
    const QString backup = files.filePath("before.db");
    // The backup is taken after one receipt, so its chain holds the start entry and receipt 1.
    QCOMPARE(store::backupStore(at.desk.connection(), backup), QString());
    at.print("乙", "2.00");
    // The head is written as seq:hash; after two receipts that is the third entry (start, receipt
    // 1, receipt 2), so it begins with "3:".
    const QString headBefore =
        place.scalar("select seq||':'||hash from tledger order by seq desc limit 1").toString();
    QCOMPARE(
        store::restoreStore(at.desk.connection(), backup, at.desk.signer(), at.clock.now()).error,
        QString());
    // The backup's chain (start, receipt 1) and the restore's entry after it.
    QCOMPARE(place.scalar("select count(*) from tledger").toInt(), 3);
    const QString restoreEntry =
        place.scalar("select content from tledger where what='restore'").toString();
    // The restore entry names each desk's head before (3:hash) and after (2:…, the backup's head),
    // which is how the step back from 3 to 2 becomes visible.
    const QString desk = at.desk.deskKey()->id();
    QVERIFY2(restoreEntry.contains(QStringLiteral("before.%1=%2\n").arg(desk, headBefore)),
             qPrintable(restoreEntry));
    QVERIFY2(restoreEntry.contains(QStringLiteral("after.%1=2:").arg(desk)),
             qPrintable(restoreEntry));
    store::Verification found = at.verify();
    QVERIFY2(found.clean(), qPrintable(joined(found.faults)));
    QVERIFY2(joined(found.notes).contains("恢复了备份 before.db"), qPrintable(joined(found.notes)));

    at.print("丙", "3.00");
    // The clear is signed with the desk's key like any other entry, and it empties the receipts
    // table, as the count below confirms.
    QVERIFY(store::clearWithBackup(at.desk.connection(), at.clock.now(), at.desk.signer())
                .startsWith("数据已清空"));
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 0);
    at.print("丁", "4.00");
    found = at.verify();
    QVERIFY2(found.clean(), qPrintable(joined(found.faults)));
    QVERIFY2(joined(found.notes).contains("清空了数据"), qPrintable(joined(found.notes)));
    // Only the receipt printed after the clear is checked; the receipts the clear removed are not
    // reported as missing.
    QCOMPARE(found.receiptsChecked, 1);
    // A receipt deleted after the clear is still missed.
    const QString last = place.scalar("select num from tmz").toString();
    QVERIFY(place.exec("delete from tmz"));
    QCOMPARE(at.verify().faults, QStringList{"收据 " + last + "：已不在数据库中"});
}

// A key file made anew (the old one lost) retires the old key in a "key" entry; the old
// chain still verifies with its registered key.
void TestVerification::keyChangeRetiresTheOldKey() {
    StoreRoute place{StoreRoute::Sqlite};
    SigningDesk at(place);
    at.print("甲", "1.00");
    const QString oldId = at.desk.deskKey()->id();
    // Removing the key file makes the next prepareLedger create a new key instead of loading the
    // old one.
    QVERIFY(QFile::remove(at.keys.filePath("desk.key")));
    QCOMPARE(at.desk.prepareLedger(at.keys.filePath("desk.key")), QString());
    const QString newId = at.desk.deskKey()->id();
    QVERIFY(newId != oldId);
    // The old desk row gets a retired value and the new one stays null; the ids are pasted
    // straight into the SQL text.
    QVERIFY(!place.scalar("select retired from tdesk where deskid='" + oldId + "'").isNull());
    QVERIFY(place.scalar("select retired from tdesk where deskid='" + newId + "'").isNull());
    QVERIFY(place.scalar("select content from tledger where what='key'")
                .toString()
                .contains("replaces=" + oldId + "\n"));
    at.print("乙", "2.00");
    const store::Verification found = at.verify();
    QVERIFY2(found.clean(), qPrintable(joined(found.faults)));
    // Both the retired key and the new one count as desks, and the old entries still verify under
    // the key registered for them.
    QCOMPARE(found.desks, 2);
    QVERIFY2(joined(found.notes).contains("更换了密钥，停用 " + oldId),
             qPrintable(joined(found.notes)));
}

// The journal checks without the store; each change to it is named by its line or entry.
void TestVerification::journal_data() {
    // "from" is replaced by "to" in the exported file; an empty "from" leaves the file as written.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("as written") << ""
                                << "" << QStringList();
    // Only the first occurrence is replaced, which is the second receipt's amount in entry 3; both
    // its hash and its QR signature then disagree.
    QTest::newRow("an amount in an entry")
        << "hj=2.00"
        << "hj=9.00"
        << QStringList{"第 3 条（收据 0000000002）：内容与哈希不符",
                       "第 3 条（收据 0000000002）：二维码签名与签名记录不符"};
    // The doubled comma makes that line unreadable; losing entry 1 also leaves entry 2 without a
    // predecessor, which is why three faults follow for entry 2.
    QTest::newRow("a line that is no JSON")
        << "\"seq\":1,"
        << "\"seq\":1,,"
        // and the entry it held is missing from its chain
        << QStringList{"第 3 行：不是有效的 JSON", "第 2 条（收据 0000000001）：前面缺少第 1 条",
                       "第 2 条（收据 0000000001）：与前一条的链接断开",
                       "第 2 条（收据 0000000001）：二维码签名与签名记录不符"};
    // Replacing the header makes the file fail on its first line, and that is the only fault.
    QTest::newRow("another file") << "CASHIER-JOURNAL 1"
                                  << "something else"
                                  << QStringList{"第 1 行：不是收据日志（缺少 CASHIER-JOURNAL 1 "
                                                 "的文件头）"};
}

void TestVerification::journal() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, faults);
    StoreRoute place{StoreRoute::Sqlite};
    SigningDesk at(place);
    at.print("甲", "1.00");
    at.print("乙", "2.00");
    QTemporaryDir files;
    const QString path = files.filePath("journal.jsonl");
    qint64 entries = 0;
    // The export covers the start entry and both receipts, hence 3 entries.
    QCOMPARE(store::exportJournal(at.desk.connection(), path, "2026-12-13 18:00:00", &entries),
             QString());
    QCOMPARE(entries, 3);
    if (!from.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        // Inside this block the name at is the byte offset and hides the SigningDesk at.
        const qsizetype at = text.indexOf(from.toUtf8());
        QVERIFY(at >= 0);
        text.replace(at, from.toUtf8().size(), to.toUtf8());
        // The file is rewritten in full with Truncate, so a replacement that shortens the text
        // leaves no old bytes at the end.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    const store::Verification found = store::verifyJournal(path);
    QVERIFY2(endsWithEach(found.faults, faults), qPrintable(joined(found.faults)));
    // The entry count is compared only when no fault is expected, since a broken line changes how
    // many entries are read.
    if (faults.isEmpty())
        QCOMPARE(found.entries, 3);
}

// 验票 by QR code and by number and check code, in every state of a receipt, and forgeries.
void TestVerification::ticket_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("answer");
    QTest::newRow("valid") << "valid"
                           << "收据 0000000001（甲，10.00 元）：真实有效";
    QTest::newRow("void") << "void"
                          << "收据 0000000001（甲，10.00 元）：已作废";
    QTest::newRow("refunded in part") << "part"
                                      << "收据 0000000001（甲，10.00 元）：部分退费";
    QTest::newRow("refunded whole") << "whole"
                                    << "收据 0000000001（甲，10.00 元）：已退费";
    QTest::newRow("amount changed") << "altered"
                                    << "收据 0000000001（甲，1.00 元）：内容与记录不符";
    // The total in the code is changed to 10.50 and the signature no longer matches, so the answer
    // gives only the amount from the code and no name.
    QTest::newRow("forged total") << "forged"
                                  << "收据 0000000001（10.50 元）：签名无效";
    QTest::newRow("another clinic's desk") << "stranger"
                                           << "不是本院收据";
    QTest::newRow("not a code") << "garbage"
                                << "不是本院收据";
    // The number without leading zeros and the check code lowercased with its dashes removed are
    // still expected to find the receipt.
    QTest::newRow("typed number and check code") << "typed"
                                                 << "收据 0000000001（甲，10.00 元）：真实有效";
    QTest::newRow("typed with a wrong check code") << "typed-wrong"
                                                   << "不是本院收据";
}

void TestVerification::ticket() {
    QFETCH(QString, state);
    QFETCH(QString, answer);
    StoreRoute place{StoreRoute::Sqlite};
    SigningDesk at(place);
    // One receipt of 10.00; every state below starts from it and from the code the desk sealed for
    // it.
    const qint64 id = at.print("甲", "10.00");
    // The dereference assumes the desk's last seal code parses.
    store::ReceiptCode code = *store::parseReceiptCode(at.desk.lastSeal().code);
    QString typed = code.text();
    if (state == "void") {
        QCOMPARE(int(at.voidIt(id, "重复收费")), int(store::VoidOutcome::Voided));
    } else if (state == "part" || state == "whole") {
        const receipts::Refundable what =
            receipts::refundable(at.desk.connection(), outpatients, id, "0000000001");
        QVERIFY2(what.refusal.isEmpty(), qPrintable(what.refusal));
        QStringList amounts;
        // Only the edtzyf line gets an amount: 4.00 leaves part of the 10.00 fee, 10.00 refunds
        // all of it; every other line gets 0.
        for (const receipts::RefundLine& line : what.lines)
            amounts << (QLatin1String(line.field->control) == QLatin1String("edtzyf")
                            ? (state == "part" ? "4.00" : "10.00")
                            : "0");
        const receipts::RefundOutcome refund =
            receipts::storeRefund(at.desk, outpatients, id, "0000000001", what, amounts, "多收");
        QVERIFY2(refund.error.isEmpty(), qPrintable(refund.error));
        // The refund's own code is valid in its own right.
        QVERIFY(store::checkTicket(at.desk.connection(), at.desk.lastSeal().code, 0).verdict ==
                store::TicketCheck::Valid);
    } else if (state == "altered") {
        // There is one row, so the whole receipt becomes 1.00; the answer shows the stored 1.00
        // and reports that it differs from the record.
        QVERIFY(place.exec("update tmz set hj=1,zyf=1"));
    } else if (state == "renumbered") {
        QVERIFY(place.exec("update tmz set num='0000000009'"));
    } else if (state == "deleted") {
        QVERIFY(place.exec("delete from tmz"));
    } else if (state == "entry deleted") {
        QVERIFY(place.exec("delete from tledger where what='receipt'"));
    } else if (state == "re-signed") {
        QTemporaryDir elsewhere;
        QString error;
        const std::optional<store::DeskKey> other =
            store::loadOrMakeDeskKey(elsewhere.filePath("k"), &error);
        const QByteArray hash = QByteArray::fromHex(
            place.scalar("select hash from tledger where what='receipt'").toString().toLatin1());
        QVERIFY(place.exec(QStringLiteral("update tledger set signature='%1' where what='receipt'")
                               .arg(QString::fromLatin1(store::sign(*other, hash).toBase64()))));
    } else if (state == "forged") {
        code.total = "10.50";
        typed = code.text();
    } else if (state == "stranger") {
        QTemporaryDir elsewhere;
        QString error;
        const std::optional<store::DeskKey> other =
            store::loadOrMakeDeskKey(elsewhere.filePath("k"), &error);
        // Same number, print time and total, but signed by a key this store never registered, so
        // the answer is that it is not this clinic's receipt.
        typed = store::sealReceipt(*other, 0, "0000000001", code.printed, "10.00", {}).text();
    } else if (state == "garbage") {
        typed = "https://example.com/0000000001";
    } else if (state == "typed") {
        typed = "1 " + at.desk.lastSeal().checkCode.toLower().remove('-');
    } else if (state == "typed-wrong") {
        typed = "0000000001 AAAA-AAAA";
    }
    // typed stays the original code unless a state replaced it, so the void and refund states
    // check the receipt's own code.
    const store::TicketCheck check = store::checkTicket(at.desk.connection(), typed, 0);
    QCOMPARE(check.text(), answer);
    // Only answers that name a stored receipt carry its id, so NotOurs and BadSignature are
    // skipped.
    if (check.verdict != store::TicketCheck::NotOurs &&
        check.verdict != store::TicketCheck::BadSignature && state != "entry deleted")
        QCOMPARE(check.id, id);
}

// A start checks the entries since the last clean check: a fault in an old entry that an
// earlier start has passed is left to --verify; a fault among the new ones is found.
void TestVerification::startChecksOnlyWhatIsNew() {
    StoreRoute place{StoreRoute::Sqlite};
    SigningDesk at(place);
    at.print("甲", "1.00");
    QHash<QString, qint64> heads;
    // A check with no previous heads fills heads; after one print this desk's head is entry 2
    // (start, receipt).
    QVERIFY(store::verifyStore(at.desk.connection(), {}, &heads, false).clean());
    const QString desk = at.desk.deskKey()->id();
    QCOMPARE(heads.value(desk), 2);
    at.print("乙", "2.00");
    // Receipt 1's entry is at or below the recorded head, so a check from that head does not
    // reread it and stays clean.
    QVERIFY(place.exec("update tmz set name='改' where num='0000000001'"));
    store::Verification found = store::verifyStore(at.desk.connection(), heads, nullptr, false);
    QVERIFY2(found.clean(), qPrintable(joined(found.faults)));
    // Only receipt 2's entry comes after the recorded head.
    QCOMPARE(found.entries, 1);
    QVERIFY(place.exec("update tmz set name='改' where num='0000000002'"));
    found = store::verifyStore(at.desk.connection(), heads, nullptr, false);
    QCOMPARE(found.faults, QStringList{"收据 0000000002：姓名与签名记录不符"});
    // A new entry that does not link to the checked one is named too.
    QVERIFY(place.exec("update tledger set prev='00' where seq=3"));
    found = store::verifyStore(at.desk.connection(), heads, nullptr, false);
    QVERIFY2(joined(found.faults).contains("第 3 条（收据 0000000002）：与前一条的链接断开"),
             qPrintable(joined(found.faults)));
}

// A desk whose clock was put back signs an entry earlier than the one before: it is named.
void TestVerification::timeNeverGoesBack() {
    StoreRoute place{StoreRoute::Sqlite};
    SigningDesk at(place);
    at.print("甲", "1.00");
    // The clock goes from 08:01 back to 07:01, and print's own minute step makes the second entry
    // 07:02:00, one hour earlier than the one before it.
    at.clock.advance(-3600);
    at.print("乙", "2.00");
    const QStringList faults = at.verify().faults;
    QCOMPARE(faults.size(), 1);
    QVERIFY2(faults.first().endsWith("第 3 条（收据 0000000002）：时间早于前一条（2026-12-13 "
                                     "07:02:00 在 2026-12-13 08:01:00 之后）"),
             qPrintable(faults.first()));
}

// An SQLite store imported into a server keeps its chains; the importing desk's entry names
// the file, the rows and every chain's head, and the server's store verifies.
void TestVerification::importKeepsTheChainsAndSaysSo() {
    StoreRoute source{StoreRoute::Sqlite};
    StoreRoute target{StoreRoute::Postgres};
    REQUIRE_ROUTE(target);
    {
        SigningDesk at(source);
        at.print("甲", "1.00");
        // The second receipt is voided straight away, so the source holds two receipts and one
        // void.
        QCOMPARE(int(at.voidIt(at.print("乙", "2.00"), "重复")), int(store::VoidOutcome::Voided));
    }
    QTemporaryDir keys;
    QString error;
    // The importer has its own key and its own chain; the later &*importer assumes the key was
    // loaded or made.
    const std::optional<store::DeskKey> importer =
        store::loadOrMakeDeskKey(keys.filePath("importer.key"), &error);
    store::ReceiptConnection server(target.location());
    QCOMPARE(store::importIntoServer(source.location().target, server, {}, &*importer,
                                     QDateTime(QDate(2026, 12, 13), QTime(9, 0))),
             QString());
    const QString entry =
        target.scalar("select content from tledger where what='import'").toString();
    // tmz=2 counts both source receipts; at least one head. line names a chain's head.
    QVERIFY2(entry.contains("file=receipts.db\n") && entry.contains("tmz=2\n") &&
                 entry.contains("head."),
             qPrintable(entry));
    const store::Verification found = store::verifyStore(server);
    QVERIFY2(found.clean(), qPrintable(joined(found.faults)));
    // Two desks: the source desk whose chain was carried over and the importer that signed the
    // import entry.
    QCOMPARE(found.desks, 2);
    QCOMPARE(found.receiptsChecked, 2);
    QVERIFY2(joined(found.notes).contains("导入了 receipts.db"), qPrintable(joined(found.notes)));
}

// The verification tests open no windows, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestVerification)
#include "test_verification.moc"
