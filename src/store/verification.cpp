/*
 * Verifies the receipt store against its signed ledger. verifyStore hands a ChainCheck every desk,
 * then each selected ledger entry in desk and sequence order, then finishes it. It next compares
 * the records the newer entries name — receipts of each kind, voids and settlements — with what
 * those entries signed. With wholeStore set, it also looks for records that no entry names and
 * rechecks the day summaries. All checks add faults as text to one Verification and share the
 * StoreFacts read once over the whole ledger.
 */
#include "store/verification.h"

#include "amounts/money.h"
#include "store/boundstatement.h"
#include "store/ledger.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/summarycheck.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

namespace store {

namespace {

// The entries a check covers: with `since`, those after each desk's checked sequence (and
// that sequence itself, as the link's base); a desk not named is checked whole.
struct EntryFilter {
    QString where; // " where …" over tledger aliased l, or empty
    QVariantList values;
};

// The filter with one more condition.
EntryFilter narrowed(EntryFilter filter, const QString& condition) {
    // The base condition is wrapped in parentheses, so an added "and" applies to all of it.
    filter.where +=
        (filter.where.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) + condition;
    return filter;
}

// With since {A:10, B:5}, the filter reads (l.desk not in (?,?) or (l.desk=? and l.seq>=?) or
// (l.desk=? and l.seq>=?)), bound to A, B, A, 10, B, 5. Both loops walk the same unchanged hash,
// so the values follow the placeholders.
EntryFilter entryFilter(const QHash<QString, qint64>& since) {
    EntryFilter filter;
    if (since.isEmpty())
        return filter;
    QStringList known;
    QStringList later;
    for (auto it = since.begin(); it != since.end(); ++it) {
        known << QStringLiteral("?");
        filter.values << it.key();
    }
    for (auto it = since.begin(); it != since.end(); ++it) {
        later << QStringLiteral("(l.desk=? and l.seq>=?)");
        filter.values << it.key() << it.value();
    }
    filter.where = QStringLiteral(" where (l.desk not in (%1) or %2)")
                       .arg(known.join(QLatin1Char(',')), later.join(QStringLiteral(" or ")));
    return filter;
}

// The ledger holds kind and record id as text, so they are cast to an integer type to join with
// the tables' ids.
QString idCast(ReceiptConnection& connection, const QString& column) {
    return connection.dialect() == Dialect::Postgres
               ? QStringLiteral("cast(%1 as bigint)").arg(column)
               : QStringLiteral("cast(%1 as integer)").arg(column);
}

QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

bool sameAmount(const QString& a, const QString& b) {
    const std::optional<amounts::Money> x = amounts::TryParseAmount(a.toStdString());
    const std::optional<amounts::Money> y = amounts::TryParseAmount(b.toStdString());
    return x && y && *x == *y;
}

bool sameValue(const QString& signedValue, const QVariant& stored, bool amount) {
    const QString text = textOf(stored);
    // Amount fields match when the texts are equal or both parse to the same amount, so 12.5
    // against 12.50 passes when both parse. Any other field must match as exact text.
    return amount ? (signedValue == text || sameAmount(signedValue, text)) : signedValue == text;
}

amounts::Money moneyOf(const QVariant& value) {
    return amounts::ParseAmount(textOf(value).toStdString());
}

// The facts of the store the checks share.
struct StoreFacts {
    qint64 lastClear = 0; // the row id of the latest "clear" entry; 0 for none
    QString firstMoment;  // the earliest moment of any entry; empty without a ledger
};

QString checkedNumber(const QSqlQuery& row) {
    return row.value(QStringLiteral("lnum")).toString();
}

// How a fault names a field: 金额 for every amount, 票号 for the number, else its caption.
QString fieldName(const ReceiptField* field, const QString& column) {
    // For columns with no field of the kind, the print time and the cashier get fixed names; any
    // other column is shown by its column name.
    if (!field)
        return column == QLatin1String("prtime") ? QStringLiteral("打印时间")
               : column == QLatin1String("sky")  ? QStringLiteral("收款员")
                                                 : column;
    // Every amount field maps to the same name, so several differing amounts are reported once.
    if (field->isAmount())
        return QStringLiteral("金额");
    if (field->role == FieldRole::Number)
        return QStringLiteral("票号");
    return QString::fromUtf8(field->caption).remove(QStringLiteral("：")).trimmed();
}

// Every receipt and refund an entry names against the kind's row.
void checkReceipts(ReceiptConnection& connection, const ReceiptKind& kind, const EntryFilter& base,
                   const StoreFacts& facts, Verification& out) {
    EntryFilter filter =
        narrowed(base, QStringLiteral("l.what in ('receipt','refund') and l.kind=?"));
    filter.values << QString::number(kind.itype);
    // A left join keeps entries whose row is gone, which show a null id. The ledger's own id is
    // renamed lid so that "id" means the table's column.
    QSqlQuery rows = runBound(
        connection,
        QStringLiteral("select l.num as lnum,l.content as lcontent,l.id as "
                       "lid,t.* from tledger l left join %1 t on t.id=%2%3")
            .arg(QLatin1String(kind.table), idCast(connection, "l.recordid"), filter.where),
        filter.values);
    const QSqlRecord record = rows.record();
    const int idAt = record.indexOf(QStringLiteral("id"));
    while (rows.next()) {
        const QString number = checkedNumber(rows);
        if (rows.value(idAt).isNull()) {
            // An entry older than the latest clear entry may name a row that the clear removed, so
            // its absence is not a fault.
            if (rows.value(QStringLiteral("lid")).toLongLong() < facts.lastClear)
                continue; // cleared since, as a later entry says
            out.faults << QStringLiteral("收据 %1：已不在数据库中").arg(number);
            continue;
        }
        ++out.receiptsChecked;
        const std::optional<LedgerEntry> entry =
            parseCanonicalText(rows.value(QStringLiteral("lcontent")).toString().toUtf8());
        // Unparsable content is left to the chain check, which reports it.
        if (!entry)
            continue; // the chain check names it
        const QStringList differing = receiptDifferences(kind, *entry, rows.record());
        if (!differing.isEmpty())
            out.faults << QStringLiteral("收据 %1：%2与签名记录不符")
                              .arg(number, differing.join(QStringLiteral("、")));
    }
}

// Every void an entry names against tvoid.
void checkVoids(ReceiptConnection& connection, const EntryFilter& base, Verification& out) {
    EntryFilter filter = narrowed(base, QStringLiteral("l.what='void'"));
    QSqlQuery rows = runBound(
        connection,
        QStringLiteral("select l.num as lnum,l.content,v.id,v.reason,v.voided,v.sky,v.auth from "
                       "tledger l left join tvoid v on v.itype=%1 and v.receipt=%2%3")
            .arg(idCast(connection, "l.kind"), idCast(connection, "l.recordid"), filter.where),
        filter.values);
    while (rows.next()) {
        const QString number = checkedNumber(rows);
        // Column 2 is the void's id; null means the void the entry names is missing.
        if (rows.isNull(2)) {
            out.faults << QStringLiteral("收据 %1：作废记录已不在数据库中").arg(number);
            continue;
        }
        const std::optional<LedgerEntry> entry =
            parseCanonicalText(rows.value(1).toString().toUtf8());
        if (!entry)
            continue;
        // Up to four signed fields are compared by position with reason, voided, sky and auth, as
        // exact text, ignoring field names. Each void yields at most one fault.
        for (int c = 0; c < entry->fields.size() && c < 4; ++c)
            if (!sameValue(entry->fields[c].second, rows.value(3 + c), false)) {
                out.faults << QStringLiteral("收据 %1：作废记录与签名记录不符").arg(number);
                break;
            }
    }
}

// A settlement's figures per kind, recounted from the records it stamped.
QStringList recountedKind(ReceiptConnection& connection, const ReceiptKind& kind,
                          const QString& jzh) {
    const QString deposit = kind.depositColumn
                                ? QStringLiteral("t.") + QLatin1String(kind.depositColumn)
                                : QStringLiteral("null");
    QSqlQuery rows = runBound(
        connection,
        QStringLiteral("select t.hj,t.%1,%2,t.yid,v.id from %3 t left join tvoid v on v.itype=%4 "
                       "and v.receipt=t.id where t.jzh=?")
            .arg(QLatin1String(kind.paidColumn), deposit, QLatin1String(kind.table))
            .arg(kind.itype),
        {jzh});
    qint64 receipts = 0, voided = 0, refunds = 0;
    amounts::Money voidTotal = 0, refundTotal = 0, net = 0;
    // Voided rows count among the receipts and in the void total only. Every other row, refunds
    // included, adds paid minus deposit to the net. Example: two rows with hj and paid of 10.00
    // and 5.00, deposits 0.00, the second voided, give 2 receipts, 1 voided, a void total of 5.00,
    // no refunds and a net of 10.00.
    while (rows.next()) {
        ++receipts;
        const amounts::Money total = moneyOf(rows.value(0));
        if (!rows.isNull(4)) {
            ++voided;
            voidTotal = amounts::AddAmounts(voidTotal, total);
            continue;
        }
        if (!rows.isNull(3)) {
            ++refunds;
            refundTotal = amounts::AddAmounts(refundTotal, total);
        }
        net = amounts::AddAmounts(
            net, amounts::AddAmounts(moneyOf(rows.value(1)), -moneyOf(rows.value(2))));
    }
    auto text = [](amounts::Money amount) {
        return QString::fromStdString(amounts::FormatAmount(amount));
    };
    // sameFigures compares these with the signed kind figures by position, so this order must
    // match theirs.
    return {QString::number(receipts), QString::number(voided), text(voidTotal),
            QString::number(refunds),  text(refundTotal),       text(net)};
}

bool sameFigures(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size())
        return false;
    for (int c = 0; c < a.size(); ++c)
        if (a[c] != b[c] && !sameAmount(a[c], b[c]))
            return false;
    return true;
}

// Every settlement an entry names: tjz and tjzkind as signed, and the per-kind figures as the
// stamped receipts give them.
void checkSettlements(ReceiptConnection& connection, const EntryFilter& base,
                      const StoreFacts& facts, Verification& out) {
    EntryFilter filter = narrowed(base, QStringLiteral("l.what='settlement'"));
    QSqlQuery rows =
        runBound(connection,
                 QStringLiteral("select l.num as lnum,l.content,l.id,j.id,%1 from "
                                "tledger l left join tjz j on j.jzh=l.num%2")
                     .arg(QStringLiteral("j.") + settlementColumns.join(QStringLiteral(",j.")),
                          filter.where),
                 filter.values);
    struct Signed {
        QString jzh;
        qint64 entryRow;
        LedgerEntry entry;
    };
    QList<Signed> settled;
    while (rows.next()) {
        const QString jzh = checkedNumber(rows);
        if (rows.isNull(3)) {
            out.faults << QStringLiteral("结账 %1：已不在数据库中").arg(jzh);
            continue;
        }
        const std::optional<LedgerEntry> entry =
            parseCanonicalText(rows.value(1).toString().toUtf8());
        if (!entry)
            continue;
        // The entry must carry at least the settlement columns, under the same names and in the
        // same order. Columns 3 to 5 compare as amounts.
        bool same = entry->fields.size() >= settlementColumns.size();
        for (int c = 0; same && c < settlementColumns.size(); ++c)
            same = entry->fields[c].first == settlementColumns[c] &&
                   sameValue(entry->fields[c].second, rows.value(4 + c), c >= 3 && c <= 5);
        if (!same)
            out.faults << QStringLiteral("结账 %1：结账金额与签名记录不符").arg(jzh);
        // A settlement is kept for the per-kind check even when its own figures differ.
        settled.append({jzh, rows.value(2).toLongLong(), *entry});
    }
    // The outer read is finished before the per-settlement queries run on the same connection.
    rows.finish();
    for (const Signed& one : settled) {
        for (const ReceiptKind* kind : receiptKinds()) {
            QStringList signedFigures;
            // The signed per-kind figures are the fields prefixed with the kind's itype, such as
            // kind3., in entry order. A kind with no such fields took no part in the settlement.
            const QString prefix = QStringLiteral("kind%1.").arg(kind->itype);
            for (const auto& [name, value] : one.entry.fields)
                if (name.startsWith(prefix))
                    signedFigures << value;
            if (signedFigures.isEmpty())
                continue;
            QSqlQuery stored =
                runBound(connection,
                         QStringLiteral("select %1 from tjzkind where jzh=? and itype=?")
                             .arg(settlementKindColumns.join(QLatin1Char(','))),
                         {one.jzh, kind->itype});
            QStringList storedFigures;
            // A missing tjzkind row leaves the list empty, and an empty list never matches the
            // non-empty signed figures.
            if (stored.next())
                for (int c = 0; c < settlementKindColumns.size(); ++c)
                    storedFigures << textOf(stored.value(c));
            stored.finish();
            if (!sameFigures(signedFigures, storedFigures))
                out.faults << QStringLiteral("结账 %1：%2收据的结账合计与签名记录不符")
                                  .arg(one.jzh, QString::fromUtf8(kind->name));
            else if (one.entryRow > facts.lastClear &&
                     !sameFigures(signedFigures, recountedKind(connection, *kind, one.jzh)))
                out.faults << QStringLiteral("结账 %1：%2收据的合计与所结的收据不符")
                                  .arg(one.jzh, QString::fromUtf8(kind->name));
        }
    }
}

// Records of a table without an entry: those older than the ledger are counted apart, any
// other is a fault naming it.
void findUnsigned(ReceiptConnection& connection, const QString& statement,
                  const QVariantList& values, const StoreFacts& facts, const QString& fault,
                  Verification& out) {
    QSqlQuery rows = runBound(connection, statement, values);
    while (rows.next()) {
        const QString moment = textOf(rows.value(1));
        // A record is only counted, not faulted, when there is no ledger, when it has no moment,
        // or when its moment sorts as text before the ledger's first entry.
        if (facts.firstMoment.isEmpty() || moment.isEmpty() || moment < facts.firstMoment)
            ++out.unsignedBefore;
        else
            out.faults << fault.arg(rows.value(0).toString());
    }
}

void findUnsignedRecords(ReceiptConnection& connection, const StoreFacts& facts,
                         Verification& out) {
    // Each table is matched on the key its entries use. Receipts match on kind and record id as
    // text, voids on kind and receipt, and settlements on number. Rows come in id order.
    for (const ReceiptKind* kind : receiptKinds())
        findUnsigned(connection,
                     QStringLiteral("select t.num,t.prtime from %1 t where not exists (select 1 "
                                    "from tledger l where l.what in ('receipt','refund') and "
                                    "l.kind=? and l.recordid=cast(t.id as text)) order by t.id")
                         .arg(QLatin1String(kind->table)),
                     {QString::number(kind->itype)}, facts, QStringLiteral("收据 %1：没有签名记录"),
                     out);
    findUnsigned(connection,
                 QStringLiteral("select v.num,v.voided from tvoid v where not exists (select 1 "
                                "from tledger l where l.what='void' and l.kind=cast(v.itype as "
                                "text) and l.recordid=cast(v.receipt as text)) order by v.id"),
                 {}, facts, QStringLiteral("收据 %1：作废记录没有签名记录"), out);
    findUnsigned(connection,
                 QStringLiteral("select j.jzh,j.settled from tjz j where not exists (select 1 "
                                "from tledger l where l.what='settlement' and l.num=j.jzh) "
                                "order by j.id"),
                 {}, facts, QStringLiteral("结账 %1：没有签名记录"), out);
}

} // namespace

QStringList receiptDifferences(const ReceiptKind& kind, const LedgerEntry& entry,
                               const QSqlRecord& row) {
    QStringList differing;
    // Each signed field is looked up by column name in the row, and a column the row lacks counts
    // as differing. An empty result means the row matches what was signed.
    for (const auto& [column, value] : entry.fields) {
        const int at = row.indexOf(column);
        const ReceiptField* field = kind.byColumn(column);
        if (at < 0 || !sameValue(value, row.value(at), field && field->isAmount()))
            if (const QString name = fieldName(field, column); !differing.contains(name))
                differing << name;
    }
    return differing;
}

Verification verifyStore(ReceiptConnection& connection, const QHash<QString, qint64>& since,
                         QHash<QString, qint64>* heads, bool wholeStore) {
    Verification out;
    ChainCheck check(out);
    QSqlQuery desks = runBound(
        connection,
        QStringLiteral("select deskid,publickey,host,created,retired from tdesk order by deskid"),
        {});
    while (desks.next())
        check.desk({desks.value(0).toString(),
                    QByteArray::fromBase64(desks.value(1).toString().toLatin1()),
                    textOf(desks.value(2)), textOf(desks.value(3)), textOf(desks.value(4))});
    desks.finish();

    StoreFacts facts;
    // Both facts are read over the whole ledger, whatever since selects. With no clear entry,
    // max(id) is null and reads as 0.
    QSqlQuery first = runBound(
        connection,
        QStringLiteral("select min(at),(select max(id) from tledger where what='clear') from "
                       "tledger"),
        {});
    if (first.next()) {
        facts.firstMoment = textOf(first.value(0));
        facts.lastClear = first.value(1).toLongLong();
    }
    first.finish();

    const EntryFilter filter = entryFilter(since);
    QSqlQuery entries = runBound(
        connection,
        QStringLiteral("select l.desk,l.seq,l.what,l.kind,l.recordid,l.num,l.at,l.content,l.prev,"
                       "l.hash,l.signature,l.seal from tledger l%1 order by l.desk,l.seq")
            .arg(filter.where),
        filter.values);
    while (entries.next()) {
        ChainEntry entry{entries.value(0).toString(),  entries.value(1).toLongLong(),
                         entries.value(2).toString(),  textOf(entries.value(3)),
                         textOf(entries.value(4)),     textOf(entries.value(5)),
                         entries.value(6).toString(),  entries.value(7).toString().toUtf8(),
                         entries.value(8).toString(),  entries.value(9).toString(),
                         entries.value(10).toString(), textOf(entries.value(11))};
        // The entry at a desk's since sequence is the base that the next link is checked against;
        // it was checked itself before.
        const bool base = since.contains(entry.desk) && entry.sequence == since.value(entry.desk);
        // Entries arrive in sequence order per desk, so each desk ends at the highest sequence
        // seen, which is the base when nothing newer exists.
        if (heads)
            (*heads)[entry.desk] = entry.sequence;
        check.entry(entry, base);
    }
    entries.finish();
    check.finish();

    // The records the new entries name (a base entry was checked before).
    QHash<QString, qint64> after;
    // Record checks start one past each base: with since A:10, records named by A's entries are
    // checked from 11 on.
    for (auto it = since.begin(); it != since.end(); ++it)
        after.insert(it.key(), it.value() + 1);
    const EntryFilter named = entryFilter(after);
    for (const ReceiptKind* kind : receiptKinds())
        checkReceipts(connection, *kind, named, facts, out);
    checkVoids(connection, named, out);
    checkSettlements(connection, named, facts, out);
    // These checks read every table rather than only new entries, so they run only when wholeStore
    // is set.
    if (wholeStore) {
        findUnsignedRecords(connection, facts, out);
        checkDaySummaries(connection, out);
    }
    return out;
}

} // namespace store
