/*
 * Works out how much of a stored receipt can still be refunded, and stores a refund as a new
 * receipt of the same kind. readRefundable reads the original row and refuses refunds, void
 * receipts and receipts already refunded whole. It then subtracts, line by line, what earlier
 * non-void refunds gave back. refundable wraps it for the dialog. storeRefund runs it again inside
 * the save transaction after locking the original row, and refundStates uses it to mark receipts
 * in the search grid. refundRefusal checks typed amounts against those lines, both before saving
 * and inside the save check, and refundValues builds the printed refund from the original's
 * values.
 */
#include "receipts/refund.h"

#include "receipts/desk.h"
#include "store/boundstatement.h"
#include "store/clock.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/receiptlog.h"
#include "store/storedvalues.h"
#include "store/storeerror.h"
#include "widgets/amounttext.h"

#include <QSqlQuery>

namespace receipts {

namespace {

amounts::Money moneyOf(const QVariant& value) {
    // A null value, as a sum over no rows gives, counts as zero; otherwise the stored text is
    // parsed.
    return value.isNull() ? 0 : amounts::ParseAmount(value.toString().toStdString());
}

// The columns keep the kind's fee order, which refunded reads back by position. With aggregate
// "sum" and fee columns a and b the result is "sum(a),sum(b)".
QString feeColumns(const ReceiptKind& kind, const QString& aggregate = {}) {
    QStringList columns;
    for (const ReceiptField* fee : kind.allOf(FieldRole::Fee))
        columns << (aggregate.isEmpty()
                        ? QLatin1String(fee->column)
                        : QStringLiteral("%1(%2)").arg(aggregate, QLatin1String(fee->column)));
    return columns.join(QLatin1Char(','));
}

// The sums of the fee lines the refunds of a receipt gave back (negative), void ones left out.
QList<amounts::Money> refunded(store::ReceiptConnection& connection, const ReceiptKind& kind,
                               qint64 id) {
    QSqlQuery sums = store::runBound(
        connection,
        QStringLiteral("select %1 from %2 where yid=? and id not in (select receipt from tvoid "
                       "where itype=?)")
            .arg(feeColumns(kind, QStringLiteral("sum")), QLatin1String(kind.table)),
        {id, kind.itype});
    QList<amounts::Money> given;
    // An aggregate query gives one row. If none comes back, each line gets zero, so the list
    // always has one entry per fee line, matching the indexing in readRefundable.
    const qsizetype fees = kind.allOf(FieldRole::Fee).size();
    const bool any = sums.next();
    for (qsizetype f = 0; f < fees; ++f)
        given << (any ? moneyOf(sums.value(int(f))) : 0);
    return given;
}

// What is left to refund of a receipt, read inside or outside a transaction.
Refundable readRefundable(store::ReceiptConnection& connection, const ReceiptKind& kind, qint64 id,
                          const QString& number) {
    Refundable what;
    const QString table = QLatin1String(kind.table);
    QStringList columns = kind.storedColumns();
    // yid and sky are appended after the kind's columns, so they come back as the last two values.
    columns << QStringLiteral("yid") << QStringLiteral("sky");
    QString error;
    const std::optional<QStringList> stored =
        store::storedRow(connection, table, columns, id, &error);
    if (!stored) {
        what.refusal = error.isEmpty() ? QStringLiteral("收据 %1 已不在数据库中").arg(number)
                                       : QStringLiteral("退费失败：%1").arg(error);
        return what;
    }
    // A non-empty yid marks this row as a refund itself.
    if (!stored->value(columns.size() - 2).isEmpty()) {
        what.refusal = QStringLiteral("收据 %1 是退费收据，不能再退费").arg(number);
        return what;
    }
    // An unknown void state (an empty optional) counts as not void.
    if (store::isVoid(connection, kind.itype, id).value_or(false)) {
        what.refusal = QStringLiteral("收据 %1 已作废，不能退费").arg(number);
        return what;
    }
    what.cashier = stored->value(columns.size() - 1);
    what.values = storedValues(kind, stored->mid(0, kind.storedColumns().size()));
    const QList<amounts::Money> given = refunded(connection, kind, id);
    qsizetype f = 0;
    amounts::Money left = 0;
    for (const ReceiptField* fee : kind.allOf(FieldRole::Fee)) {
        const amounts::Money held =
            amounts::ParseAmount(what.values.value(kind.indexOf(*fee)).toStdString());
        // The sums in given are negative, so held plus given is what remains, floored at zero. For
        // example, held 30.00 with earlier refunds of -12.50 leaves 17.50.
        const amounts::Money refundable = std::max<amounts::Money>(0, held + given[f++]);
        what.lines.append({fee, held, refundable});
        left += refundable;
    }
    // The lines stay filled even with this refusal, and refundStates reads them.
    if (left == 0)
        what.refusal = QStringLiteral("收据 %1 已全部退费").arg(number);
    return what;
}

// The refund receipt: the original's texts, today, the cashier on duty, the fee lines
// negative, the total and the money paid out.
ReceiptValues refundValues(Desk& desk, const ReceiptKind& kind, const Refundable& what,
                           const QList<amounts::Money>& amounts) {
    ReceiptValues values = what.values;
    // Amount fields are set to zero in the refund's copy of the original.
    for (const ReceiptField& field : kind.fields)
        if (field.role == FieldRole::Amount)
            values[kind.indexOf(field)] = store::moneyText(0);
    QStringList fees;
    for (qsizetype f = 0; f < what.lines.size(); ++f) {
        // amounts[f] is the positive figure for what.lines[f]; the refund stores it negated.
        const QString text = store::moneyText(-amounts[f]);
        values[kind.indexOf(*what.lines[f].field)] = text;
        fees << text;
    }
    // The total of the negative fee texts fills Total, Capitals and, if the kind has one, the paid
    // column.
    const widgets::ShownTotal total = widgets::totalOf(fees);
    values[kind.indexOf(*kind.byRole(FieldRole::Total))] = total.figures;
    values[kind.indexOf(*kind.byRole(FieldRole::Capitals))] = total.capitals;
    if (const ReceiptField* paid = kind.byColumn(QLatin1String(kind.paidColumn)))
        values[kind.indexOf(*paid)] = total.figures;
    const QString today = desk.clock().today().toString(store::storedDatePattern);
    if (const ReceiptField* day = kind.byColumn(QLatin1String(kind.dayColumn)))
        values[kind.indexOf(*day)] = today;
    // The cashier text is replaced only when someone is on duty; otherwise the original's value
    // stays.
    if (kind.cashierControl && desk.onDuty())
        values[kind.indexOf(*kind.byControl(QLatin1String(kind.cashierControl)))] =
            desk.cashierName();
    return values;
}

} // namespace

Refundable refundable(store::ReceiptConnection& connection, const ReceiptKind& kind, qint64 id,
                      const QString& number) {
    try {
        // Store exceptions become a refusal, so callers always get a Refundable rather than an
        // exception.
        return readRefundable(connection, kind, id, number);
    } catch (const std::exception& failure) {
        Refundable what;
        what.refusal = QStringLiteral("退费失败：%1").arg(QString::fromUtf8(failure.what()));
        return what;
    }
}

QString refundRefusal(const Refundable& what, const QStringList& amounts, amounts::Money* total) {
    amounts::Money sum = 0;
    // Amounts match lines by position. A missing entry reads as empty text and fails to parse.
    for (qsizetype f = 0; f < what.lines.size(); ++f) {
        const RefundLine& line = what.lines[f];
        const QString name = fieldName(*line.field);
        const std::optional<amounts::Money> amount =
            amounts::TryParseAmount(amounts.value(f).trimmed().toStdString());
        if (!amount)
            return QStringLiteral("%1：请填写退费金额").arg(name);
        if (*amount < 0)
            return QStringLiteral("%1：金额不能为负数").arg(name);
        // A remainder modulo 100 is taken, per the message, as more than two decimals.
        if (*amount % 100 != 0)
            return QStringLiteral("%1：金额最多两位小数").arg(name);
        if (*amount > line.refundable)
            return QStringLiteral("%1：最多可退 %2").arg(name, store::moneyText(line.refundable));
        sum += *amount;
    }
    // All-zero amounts are refused even when each line passed. *total is written only on success.
    if (sum == 0)
        return QStringLiteral("退费金额合计为 0，没有可退的费用");
    *total = sum;
    return {};
}

RefundOutcome storeRefund(Desk& desk, const ReceiptKind& kind, qint64 id, const QString& number,
                          const Refundable& what, const QStringList& typed, const QString& reason) {
    RefundOutcome outcome;
    QList<amounts::Money> amounts;
    // No validation happens here. The save check below runs refundRefusal again on the same texts
    // before anything is stored.
    for (const QString& text : typed)
        amounts << amounts::ParseAmount(text.trimmed().toStdString());
    outcome.values = refundValues(desk, kind, what, amounts);
    store::ReceiptRow row = receiptRow(kind, outcome.values);
    row.columns << QStringLiteral("yid") << QStringLiteral("reason");
    row.values << id << reason;
    // The number field's index is found first, so the stored number can be written into the
    // printed values afterwards.
    const qsizetype numberAt = kind.indexOf(*kind.byRole(FieldRole::Number));
    const QString proposed = desk.nextNumber(kind.itype);
    // Without a proposed number no save is attempted.
    if (proposed.isEmpty()) {
        outcome.error = QStringLiteral("退费没有保存：无法取得新票号");
        return outcome;
    }
    // Inside the save's transaction, with the original locked: what is left to refund now.
    const store::SaveCheck check = [&](store::ReceiptConnection& connection) {
        store::runBound(connection,
                        QStringLiteral("select id from %1 where id=? for update")
                            .arg(QLatin1String(kind.table)),
                        {id});
        const Refundable now = readRefundable(connection, kind, id, number);
        if (!now.refusal.isEmpty())
            return now.refusal;
        amounts::Money total = 0;
        // total is discarded; only the verdict matters here.
        return refundRefusal(now, typed, &total);
    };
    const store::SaveOutcome saved =
        desk.storeReceipt(row, store::parseReceiptNumber(proposed), proposed, true, check);
    switch (saved.result) {
    case store::SaveOutcome::Stored:
        outcome.number = saved.numberText;
        // The stored number can differ from the proposed one, so the saved text is printed.
        outcome.values[numberAt] = saved.numberText;
        return outcome;
    case store::SaveOutcome::Refused:
        outcome.error = saved.error;
        return outcome;
    // Both cases fall through to the shared error text below.
    case store::SaveOutcome::NumberTaken:
    case store::SaveOutcome::Failed:
        break;
    }
    // When unknown is set, the commit's result could not be learned, and the message warns against
    // refunding again.
    outcome.error = saved.unknown
                        ? QStringLiteral("服务器连接中断，无法确认退费是否已经保存；服务器"
                                         "恢复后本收费台会自动查明并告知，在此之前请不要"
                                         "重新退费")
                        : QStringLiteral("退费没有保存：%1").arg(saved.error);
    return outcome;
}

RefundStates refundStates(store::ReceiptConnection& connection, const ReceiptKind& kind) {
    RefundStates states;
    // A connection that cannot open gives empty states.
    if (!connection.open())
        return states;
    try {
        QSqlQuery refunds = store::runBound(
            connection,
            QStringLiteral("select id,yid from %1 where yid is not null and id not in (select "
                           "receipt from tvoid where itype=?)")
                .arg(QLatin1String(kind.table)),
            {kind.itype});
        QSet<qint64> originals;
        while (refunds.next()) {
            // Each non-void refund goes into refunds and the receipt it refunds into originals.
            // The set collapses several refunds of one receipt into one entry.
            states.refunds.insert(refunds.value(0).toLongLong());
            originals.insert(refunds.value(1).toLongLong());
        }
        for (const qint64 original : originals) {
            // No number is passed, because refusal texts are not shown here.
            const Refundable left = readRefundable(connection, kind, original, QString());
            bool whole = true;
            for (const RefundLine& line : left.lines)
                whole = whole && line.refundable == 0;
            (whole && !left.lines.isEmpty() ? states.whole : states.part).insert(original);
        }
    } catch (const std::exception&) {
        // A grid without refund states still shows its receipts.
    }
    return states;
}

} // namespace receipts
