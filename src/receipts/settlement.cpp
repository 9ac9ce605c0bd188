/*
 * Settles a cashier's shift. countRefusal validates the counted cash and note. settleShift then,
 * in one transaction, recomputes the shift and stops if its records differ from those shown. It
 * numbers the settlement for the day, stamps the covered receipts and voids with that number,
 * stores the settlement with per-kind and per-payment rows, and optionally records a signed ledger
 * entry. On Postgres the desks queue on a transaction-scoped advisory lock while settling. The
 * printed lines are built once and stored as compact JSON, which storedSettlements decodes and
 * settlementFills lays out into three template objects.
 */
#include "receipts/settlement.h"

#include "store/boundstatement.h"
#include "store/ledger.h"
#include "store/literals.h"
#include "store/receiptconnection.h"
#include "store/receiptlog.h"
#include "store/storedvalues.h"
#include "store/storeerror.h"
#include "store/transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace receipts {

namespace {

// The key of the advisory lock the desks of one server database take while settling.
constexpr qint64 settlementLock = 0x6a69657a68616e; // "jiezhan"

// The longest note, in characters.
constexpr int noteLength = 200;

// Each line is stored as a four-element array (caption, value, heading, amount), and linesOf reads
// it back by position.
QString linesText(const QList<ReportLine>& lines) {
    QJsonArray array;
    for (const ReportLine& line : lines)
        array.append(QJsonArray{line.caption, line.value, line.heading, line.amount});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<ReportLine> linesOf(const QString& text) {
    QList<ReportLine> lines;
    // Text that is not a JSON array gives no lines. Missing elements read as empty text or false.
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue& value : array) {
        const QJsonArray line = value.toArray();
        lines.append({line.at(0).toString(), line.at(1).toString(), line.at(2).toBool(),
                      line.at(3).toBool()});
    }
    return lines;
}

// The next settlement number of the day: "JZ20261213001", "JZ20261213002", ….
QString nextNumber(store::ReceiptConnection& connection, const QDate& day) {
    const QString prefix = QStringLiteral("JZ") + day.toString(QStringLiteral("yyyyMMdd"));
    QSqlQuery last = store::runBound(
        connection, QStringLiteral("select max(jzh) from tjz where jzh like ?"), {prefix + '%'});
    // The sequence is whatever follows the prefix in the day's highest number; a highest of
    // prefix+"007" gives 7, and the next number ends in "008".
    int sequence = 0;
    if (last.next() && !last.value(0).isNull())
        sequence = last.value(0).toString().mid(prefix.size()).toInt();
    // Three digits keep text order equal to numeric order, which max(jzh) depends on, so the day
    // stops after 999.
    if (sequence >= 999)
        throw store::StoreError(QStringLiteral("今天的结账单号已用完（999 个）"));
    return prefix + QString::number(sequence + 1).rightJustified(3, QLatin1Char('0'));
}

// Stamps the records a settlement covers, a bounded number of ids per statement (the ids are
// the store's own integers).
void stamp(store::ReceiptConnection& connection, const QString& table, const QList<qint64>& ids,
           const QString& jzh) {
    // Ids go into the statement text in chunks of 500 to bound its length.
    constexpr qsizetype chunk = 500;
    for (qsizetype first = 0; first < ids.size(); first += chunk) {
        QStringList listed;
        for (qsizetype i = first; i < std::min(ids.size(), first + chunk); ++i)
            listed << QString::number(ids[i]);
        // "jzh is null" leaves records an earlier settlement already stamped unchanged.
        store::runBound(connection,
                        QStringLiteral("update %1 set jzh=? where jzh is null and id in (%2)")
                            .arg(table, listed.join(QLatin1Char(','))),
                        {jzh});
    }
}

QString money(amounts::Money amount) {
    return store::moneyText(amount);
}

void storeSettlement(store::ReceiptConnection& connection, const Settlement& settlement,
                     const Shift& shift) {
    // Amounts are passed as text and cast to numeric by the database.
    store::runBound(connection,
                    QStringLiteral("insert into tjz(jzh,sky,fromtime,totime,expected,counted,diff,"
                                   "note,settled,lines) values(?,?,?,?,cast(? as numeric),cast(? "
                                   "as numeric),cast(? as numeric),?,?,?)"),
                    // A store without accounts settles under the empty 工号, never a null.
                    {settlement.jzh, settlement.sky.isEmpty() ? QStringLiteral("") : settlement.sky,
                     settlement.from, settlement.to, money(settlement.expected),
                     money(settlement.counted), money(settlement.difference), settlement.note,
                     settlement.settled, linesText(settlement.lines)});
    for (const KindShift& part : shift.kinds)
        store::runBound(
            connection,
            QStringLiteral("insert into tjzkind(jzh,itype,receipts,lowest,highest,voided,"
                           "voidtotal,refunds,refundtotal,received) values(?,?,?,?,?,?,cast(? as "
                           "numeric),?,cast(? as numeric),cast(? as numeric))"),
            {settlement.jzh, part.kind->itype, part.receipts, part.lowest, part.highest,
             part.voided, money(part.voidTotal), part.refunds, money(part.refundTotal),
             money(part.net)});
    for (const PaymentShift& line : shift.payments)
        store::runBound(connection,
                        QStringLiteral("insert into tjzpay(jzh,zffs,received,paidout) values(?,?,"
                                       "cast(? as numeric),cast(? as numeric))"),
                        {settlement.jzh, line.method, money(line.received), money(line.paidOut)});
}

// The settlement's stored figures as texts, in the order its ledger entry signs them.
QStringList settlementRow(const Settlement& settlement) {
    // The order here is the order the ledger entry signs the figures in.
    return {settlement.sky,
            settlement.from,
            settlement.to,
            money(settlement.expected),
            money(settlement.counted),
            money(settlement.difference),
            settlement.note,
            settlement.settled};
}

QList<std::pair<int, QStringList>> kindRows(const Shift& shift) {
    QList<std::pair<int, QStringList>> rows;
    for (const KindShift& part : shift.kinds)
        rows.append(
            {part.kind->itype,
             {QString::number(part.receipts), QString::number(part.voided), money(part.voidTotal),
              QString::number(part.refunds), money(part.refundTotal), money(part.net)}});
    return rows;
}

QList<std::pair<QString, QStringList>> payRows(const Shift& shift) {
    QList<std::pair<QString, QStringList>> rows;
    for (const PaymentShift& line : shift.payments)
        rows.append({line.method, {money(line.received), money(line.paidOut)}});
    return rows;
}

// Whether the settlement is stored as this desk made it (asked when the commit's answer was
// lost).
std::optional<bool> settlementStored(store::ReceiptConnection& connection,
                                     const Settlement& settlement) {
    // The failed commit's connection is reconnected first. Failing to reconnect or to query leaves
    // the answer unknown (nullopt).
    if (!connection.reconnect())
        return std::nullopt;
    try {
        // Matching on number, cashier, moment and printed lines finds this desk's own settlement,
        // not another that took the same number.
        QSqlQuery found = store::runBound(
            connection,
            QStringLiteral("select count(*) from tjz where jzh=? and sky=? and "
                           "settled=? and lines=?"),
            {settlement.jzh, settlement.sky, settlement.settled, linesText(settlement.lines)});
        return found.next() && found.value(0).toLongLong() > 0;
    } catch (const store::StoreError&) {
        return std::nullopt;
    }
}

// Every line the settlement prints: who and when, the shift, the count.
QList<ReportLine> settlementLines(const Settlement& settlement, const Shift& shift) {
    QList<ReportLine> lines;
    lines.append({QStringLiteral("结账单号"), settlement.jzh});
    QString cashier = settlement.cashierName;
    if (!settlement.sky.isEmpty())
        cashier += QStringLiteral("（%1）").arg(settlement.sky);
    // A store without accounts and without a name shows a dash.
    lines.append({QStringLiteral("收费员"), cashier.isEmpty() ? QStringLiteral("—") : cashier});
    lines.append({QStringLiteral("起止时间"),
                  settlement.from.isEmpty()
                      ? QStringLiteral("—")
                      : settlement.from + QStringLiteral(" 至 ") + settlement.to});
    lines << shiftLines(shift);
    // The counted cash line has the amount flag set.
    lines.append({QStringLiteral("实点现金"), money(settlement.counted), false, true});
    lines.append({QStringLiteral("长短款"), differenceText(settlement.difference)});
    if (!settlement.note.isEmpty())
        lines.append({QStringLiteral("说明"), settlement.note});
    lines.append({QStringLiteral("结账时间"), settlement.settled});
    return lines;
}

} // namespace

QString countRefusal(const QString& countedText, const QString& note, amounts::Money expected,
                     amounts::Money* counted) {
    const std::optional<amounts::Money> amount =
        amounts::TryParseAmount(countedText.trimmed().toStdString());
    // Blank text and unparsable text both ask for an amount.
    if (countedText.trimmed().isEmpty() || !amount)
        return QStringLiteral("实点现金：请填写金额");
    if (*amount < 0)
        return QStringLiteral("实点现金：金额不能为负数");
    if (*amount % 100 != 0)
        return QStringLiteral("实点现金：金额最多两位小数");
    if (*amount >= amounts::printableLimit)
        return QStringLiteral("实点现金：金额超出范围");
    if (!store::isStorableText(note) || !store::invisibleCharacter(note).isEmpty())
        return QStringLiteral("长短款说明含有无法保存的字符");
    if (note.size() > noteLength)
        return QStringLiteral("长短款说明最多 %1 个字").arg(noteLength);
    // A note is required only when counted differs from expected. For example, expected 12.50 and
    // counted 12.00 with a blank note is refused.
    if (*amount != expected && note.trimmed().isEmpty())
        return QStringLiteral("实点现金与应收现金不符，请填写长短款说明");
    *counted = *amount;
    return {};
}

SettleOutcome settleShift(store::ReceiptConnection& connection, const Shift& shown,
                          const QString& cashierName, amounts::Money counted, const QString& note,
                          const QDateTime& now, const store::DeskKey* signer) {
    SettleOutcome outcome;
    if (!connection.open()) {
        outcome.error = connection.lastError();
        return outcome;
    }
    Settlement& settlement = outcome.settlement;
    try {
        store::Transaction transaction(connection);
        transaction.begin();
        // The lock is held until the transaction ends. Other dialects skip it.
        if (connection.dialect() == store::Dialect::Postgres)
            store::runBound(connection,
                            QStringLiteral("select pg_advisory_xact_lock(%1)").arg(settlementLock));
        // The shift is recomputed inside the transaction. If its records no longer match what the
        // cashier saw, the function returns before commit with Changed.
        const Shift shift = computeShift(connection, shown.scope);
        if (!shift.sameRecords(shown)) {
            outcome.result = SettleOutcome::Changed;
            return outcome;
        }
        if (shift.isEmpty()) {
            outcome.result = SettleOutcome::Empty;
            return outcome;
        }
        // Numbering happens after the checks, inside the transaction and, on Postgres, under the
        // lock.
        settlement.jzh = nextNumber(connection, now.date());
        settlement.sky = shift.scope.cashier;
        settlement.cashierName = cashierName;
        settlement.from = shift.from;
        settlement.to = shift.to;
        settlement.expected = shift.expected;
        settlement.counted = counted;
        // A positive difference means more cash than expected; counted 100.00 against expected
        // 98.50 gives 1.50.
        settlement.difference = amounts::AddAmounts(counted, -shift.expected);
        settlement.note = note.trimmed();
        settlement.settled = store::recordedMoment(now);
        // The lines are built last because settlementLines reads the fields set above.
        settlement.lines = settlementLines(settlement, shift);
        for (const KindShift& part : shift.kinds)
            stamp(connection, QLatin1String(part.kind->table), part.ids, settlement.jzh);
        // Voids covered by the shift are stamped as well, in tvoid.
        stamp(connection, QStringLiteral("tvoid"), shift.voidIds, settlement.jzh);
        storeSettlement(connection, settlement, shift);
        if (signer) {
            // The new row's id is read back for the ledger entry. finish releases the query before
            // the next statement runs.
            QSqlQuery stored = store::runBound(
                connection, QStringLiteral("select id from tjz where jzh=?"), {settlement.jzh});
            const QString id = stored.next() ? stored.value(0).toString() : QString();
            stored.finish();
            store::noteInLedger(
                connection, signer,
                store::eventEntry(QStringLiteral("settlement"), QString(), id, settlement.jzh,
                                  store::settlementFields(settlementRow(settlement),
                                                          kindRows(shift), payRows(shift))),
                now);
        }
        // If commit throws, the settlement is looked up again. Only a confirmed match counts as
        // settled; otherwise the error is rethrown and ends as Failed.
        try {
            transaction.commit();
        } catch (const store::StoreError&) {
            const std::optional<bool> stored = settlementStored(connection, settlement);
            if (!stored || !*stored)
                throw;
        }
        outcome.result = SettleOutcome::Settled;
    } catch (const std::exception& failure) {
        outcome.result = SettleOutcome::Failed;
        outcome.error = QString::fromUtf8(failure.what());
    }
    return outcome;
}

std::optional<QList<Settlement>> storedSettlements(store::ReceiptConnection& connection, int limit,
                                                   QString* error) {
    error->clear();
    if (!connection.open()) {
        *error = connection.lastError();
        return std::nullopt;
    }
    try {
        QSqlQuery rows = store::runBound(
            connection,
            QStringLiteral("select jzh,sky,(select name from tuser where tuser.code=tjz.sky),"
                           "fromtime,totime,expected,counted,diff,note,settled,lines from tjz "
                           "order by id desc limit %1")
                .arg(limit));
        QList<Settlement> found;
        while (rows.next()) {
            Settlement s;
            s.jzh = rows.value(0).toString();
            s.sky = rows.value(1).toString();
            s.cashierName = rows.value(2).toString();
            s.from = rows.value(3).toString();
            s.to = rows.value(4).toString();
            s.expected = amounts::ParseAmount(rows.value(5).toString().toStdString());
            s.counted = amounts::ParseAmount(rows.value(6).toString().toStdString());
            s.difference = amounts::ParseAmount(rows.value(7).toString().toStdString());
            s.note = rows.value(8).toString();
            s.settled = rows.value(9).toString();
            // Stored lines that do not parse give a settlement with no lines.
            s.lines = linesOf(rows.value(10).toString());
            found << s;
        }
        return found;
    } catch (const std::exception& failure) {
        *error = QString::fromUtf8(failure.what());
        return std::nullopt;
    }
}

// These are designer samples for the three settlement objects.
printing::FilledObjects settlementObjects() {
    return {
        {QStringLiteral("edtjzh"), QStringLiteral("结账单号：JZ20160706001")},
        {QStringLiteral("edtjzcaptions"), QStringLiteral("收费员\n门诊收据\n收据张数\n应收现金")},
        {QStringLiteral("edtjzvalues"), QStringLiteral("王五（0001）\n\n3\n12.50")}};
}

// The number line is skipped because edtjzh prints it. Headings are bracketed and other captions
// get a full-width space indent, and one value is added per caption, so captions and values stay
// aligned line for line when joined.
std::vector<std::pair<QString, QString>> settlementFills(const Settlement& settlement) {
    QStringList captions, values;
    for (const ReportLine& line : settlement.lines) {
        if (line.caption == QStringLiteral("结账单号"))
            continue; // the number has its own object
        captions << (line.heading ? QStringLiteral("【%1】").arg(line.caption)
                                  : QStringLiteral("　") + line.caption);
        values << line.value;
    }
    return {{QStringLiteral("edtjzh"), QStringLiteral("结账单号：") + settlement.jzh},
            {QStringLiteral("edtjzcaptions"), captions.join(QLatin1Char('\n'))},
            {QStringLiteral("edtjzvalues"), values.join(QLatin1Char('\n'))}};
}

} // namespace receipts
