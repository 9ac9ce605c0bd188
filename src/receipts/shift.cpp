/*
 * Adds up a cashier's unsettled shift from the store and turns it into printable lines.
 * computeShift runs addUpKind once per receipt kind against the same Shift, so every kind adds
 * into one shared payment list, one void list and one from–to span, and each kind keeps its own
 * counts, number range and gaps. The cash line is put in first so the expected cash can be read
 * from it afterwards. Receipt ids come back in id order and void ids are sorted, so sameRecords
 * can compare two shifts list by list. shiftLines and differenceText only format what computeShift
 * produced.
 */
#include "receipts/shift.h"

#include "receipts/numbergaps.h"

#include "store/boundstatement.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/storedvalues.h"
#include "store/storeerror.h"

#include <QSqlQuery>
#include <optional>

namespace receipts {

namespace {

// A null amount counts as zero, so a missing deposit or paid column adds nothing; text that does
// not parse throws StoreError rather than being skipped.
amounts::Money moneyOf(const QVariant& value) {
    if (value.isNull())
        return 0;
    const std::optional<amounts::Money> parsed =
        amounts::TryParseAmount(value.toString().toStdString());
    if (!parsed)
        throw store::StoreError(QStringLiteral("数据库中的金额 %1 无法读取").arg(value.toString()));
    return *parsed;
}

amounts::Money add(amounts::Money a, amounts::Money b) {
    return amounts::AddAmounts(a, b);
}

// The rows a scope covers in a kind's table: " where jzh is null[ and sky=?]" and its values.
QString scopeFilter(const ShiftScope& scope, const QString& alias, QVariantList& values) {
    // The values list is shared with the caller: the cashier is appended only when the scope is
    // one cashier's, e.g. alias "t." gives " where t.jzh is null and t.sky=?" with the cashier as
    // its one value.
    QString filter = QStringLiteral(" where %1jzh is null").arg(alias);
    if (!scope.everyone) {
        filter += QStringLiteral(" and %1sky=?").arg(alias);
        values << scope.cashier;
    }
    return filter;
}

// Finds the line by exact method text, or appends a zeroed one. The returned reference is only
// good until the list next grows, so addUpKind uses it at once.
PaymentShift& paymentLine(QList<PaymentShift>& payments, const QString& method) {
    for (PaymentShift& line : payments)
        if (line.method == method)
            return line;
    payments.append({method, 0, 0});
    return payments.last();
}

// Empty moments are ignored. Moments are compared as text, so the span is only right when all
// moments share one fixed-width format.
void widen(QString& from, QString& to, const QString& moment) {
    if (moment.isEmpty())
        return;
    if (from.isEmpty() || moment < from)
        from = moment;
    if (to.isEmpty() || moment > to)
        to = moment;
}

KindShift addUpKind(store::ReceiptConnection& connection, const ReceiptKind& kind,
                    const ShiftScope& scope, Shift& shift) {
    KindShift part;
    part.kind = &kind;
    const QString table = QLatin1String(kind.table);
    QVariantList values;
    // On a server the rows are locked first, so a void being recorded on one of them is
    // waited for; on SQLite the writer already holds the whole store.
    if (connection.dialect() == store::Dialect::Postgres) {
        const QString lockFilter = scopeFilter(scope, QString(), values);
        store::runBound(connection,
                        QStringLiteral("select id from %1%2 for update").arg(table, lockFilter),
                        values);
        values.clear();
    }
    const QString filter = scopeFilter(scope, QStringLiteral("t."), values);
    const QString deposit = kind.depositColumn
                                ? QStringLiteral("t.") + QLatin1String(kind.depositColumn)
                                : QStringLiteral("null");
    // Columns: 0 id, 1 number, 2 total, 3 paid, 4 deposit or null, 5 payment method, 6 yid, 7
    // print time, 8 void id, 9 void time. The left join keeps receipts without a void (8 and 9
    // null), and id order keeps `ids` ascending for sameRecords.
    QSqlQuery rows = store::runBound(
        connection,
        QStringLiteral("select t.id,t.num,t.hj,t.%1,%2,t.%3,t.yid,t.prtime,v.id,v.voided from %4 t "
                       "left join tvoid v on v.itype=%5 and v.receipt=t.id%6 order by t.id")
            .arg(QLatin1String(kind.paidColumn), deposit, QLatin1String(kind.paymentColumn), table)
            .arg(kind.itype)
            .arg(filter),
        values);
    NumberRange range;
    while (rows.next()) {
        part.ids << rows.value(0).toLongLong();
        ++part.receipts;
        range.take(rows.value(1).toString());
        widen(shift.from, shift.to, rows.value(7).toString());
        const amounts::Money total = moneyOf(rows.value(2));
        // A voided receipt still counts in receipts and the number range, and its total goes into
        // voidTotal, but it moves no money and is not counted as a refund.
        if (!rows.value(8).isNull()) {
            shift.voidIds << rows.value(8).toLongLong();
            widen(shift.from, shift.to, rows.value(9).toString());
            ++part.voided;
            part.voidTotal = add(part.voidTotal, total);
            continue;
        }
        if (!rows.value(6).isNull()) {
            ++part.refunds;
            part.refundTotal = add(part.refundTotal, total);
        }
        // The money moved is paid less deposit: paid 100.00 with deposit 30.00 moves 70.00 into
        // the method's received; a move of −20.00 adds 20.00 to paidOut.
        const amounts::Money moved = add(moneyOf(rows.value(3)), -moneyOf(rows.value(4)));
        part.net = add(part.net, moved);
        QString method = rows.value(5).toString().trimmed();
        if (method.isEmpty())
            method = cashMethod;
        PaymentShift& line = paymentLine(shift.payments, method);
        if (moved >= 0)
            line.received = add(line.received, moved);
        else
            line.paidOut = add(line.paidOut, -moved);
    }
    part.lowest = range.lowest();
    part.highest = range.highest();
    const NumberGaps gaps = range.gaps(connection, kind);
    part.gaps = gaps.listed;
    part.moreGaps = gaps.more;
    return part;
}

// For example 3 and 12.5 give "3 张，12.50 元", if moneyText prints two decimals.
QString countText(qint64 count, amounts::Money sum) {
    return QStringLiteral("%1 张，%2 元").arg(count).arg(store::moneyText(sum));
}

} // namespace

bool Shift::isEmpty() const {
    for (const KindShift& part : kinds)
        if (part.receipts > 0)
            return false;
    return true;
}

// Ids are compared in order, which holds because both shifts come from computeShift (ids in id
// order, void ids sorted).
bool Shift::sameRecords(const Shift& other) const {
    if (kinds.size() != other.kinds.size() || voidIds != other.voidIds)
        return false;
    for (std::size_t k = 0; k < kinds.size(); ++k)
        if (kinds[k].ids != other.kinds[k].ids)
            return false;
    return true;
}

Shift computeShift(store::ReceiptConnection& connection, const ShiftScope& scope) {
    Shift shift;
    shift.scope = scope;
    // Added before any kind is read, so cash is always the first payment line even when no receipt
    // paid in cash.
    shift.payments.append({cashMethod, 0, 0});
    for (const ReceiptKind* kind : receiptKinds())
        shift.kinds.push_back(addUpKind(connection, *kind, scope, shift));
    std::sort(shift.voidIds.begin(), shift.voidIds.end());
    const PaymentShift& cash = shift.payments.first();
    // For example cash received 500.00 and paid out 20.00 give 480.00 expected.
    shift.expected = add(cash.received, -cash.paidOut);
    return shift;
}

QList<ReportLine> shiftLines(const Shift& shift) {
    QList<ReportLine> lines;
    for (const KindShift& part : shift.kinds) {
        // A heading line carries no value; lines whose fourth field is set are amounts, which
        // dayReportTable puts in its own column.
        lines.append(
            {QString::fromUtf8(part.kind->name) + QStringLiteral("收据"), QString(), true});
        lines.append({QStringLiteral("收据张数"), QString::number(part.receipts)});
        lines.append({QStringLiteral("票号"),
                      part.receipts == 0 ? QStringLiteral("—")
                                         : part.lowest + QStringLiteral(" 至 ") + part.highest});
        if (!part.gaps.isEmpty())
            lines.append({QStringLiteral("跳号"), gapsText(part.gaps, part.moreGaps)});
        lines.append({QStringLiteral("作废"), countText(part.voided, part.voidTotal)});
        lines.append({QStringLiteral("退费"), countText(part.refunds, part.refundTotal)});
        lines.append({QStringLiteral("收支合计"), store::moneyText(part.net), false, true});
    }
    lines.append({QStringLiteral("按支付方式"), QString(), true});
    for (const PaymentShift& line : shift.payments) {
        lines.append(
            {line.method + QStringLiteral("：收入"), store::moneyText(line.received), false, true});
        lines.append(
            {line.method + QStringLiteral("：支出"), store::moneyText(line.paidOut), false, true});
    }
    lines.append({QStringLiteral("应收现金"), store::moneyText(shift.expected), false, true});
    return lines;
}

// The sign chooses the word and the amount is printed positive: −0.20 gives "短款 0.20 元".
QString differenceText(amounts::Money difference) {
    if (difference > 0)
        return QStringLiteral("长款 %1 元").arg(store::moneyText(difference));
    if (difference < 0)
        return QStringLiteral("短款 %1 元").arg(store::moneyText(-difference));
    return QStringLiteral("无长短款");
}

} // namespace receipts
