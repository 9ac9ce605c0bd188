#pragma once

#include "amounts/money.h"
#include "receipts/receiptrecord.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace store {
class ReceiptConnection;
}

namespace receipts {

class Desk;

// A refund (退费) is a receipt of the same kind with the next number, the refunded fee lines
// as negative amounts and `yid` naming the receipt it refunds. A line is never refunded beyond
// what the receipt held less what earlier refunds (not void) gave back.

// One fee line of a receipt: what it held and what is left to refund.
struct RefundLine {
    const ReceiptField* field = nullptr;
    amounts::Money held = 0;
    amounts::Money refundable = 0;
};

// What a receipt can still refund, line by line; or the refusal: a void receipt, a refund, a
// receipt refunded whole, one no longer stored, the store's failure.
struct Refundable {
    QString refusal;
    QList<RefundLine> lines;
    ReceiptValues values; // the receipt as stored
    QString cashier;      // the 工号 that stored it
};
Refundable refundable(store::ReceiptConnection& connection, const ReceiptKind& kind, qint64 id,
                      const QString& number);

// Why the amounts typed for a refund (one per line, in order) cannot be refunded, naming the
// line ("中药费：最多可退 12.50"); the empty text when they can. *total receives the sum.
QString refundRefusal(const Refundable& what, const QStringList& amounts, amounts::Money* total);

struct RefundOutcome {
    QString error;        // empty when stored
    ReceiptValues values; // the refund receipt as printed
    QString number;
};

// Stores the refund in one transaction (the original locked and what is refundable checked
// again there): the number the desk proposes (the next free one when another desk took it),
// today's date, the cashier on duty, the amounts negative, the original's payment method.
RefundOutcome storeRefund(Desk& desk, const ReceiptKind& kind, qint64 id, const QString& number,
                          const Refundable& what, const QStringList& amounts,
                          const QString& reason);

// The refund states of a kind's receipts: the originals refunded whole ("已退费") or in part
// ("部分退费"), and the refunds themselves ("退费"), for the search grid.
struct RefundStates {
    QSet<qint64> whole;
    QSet<qint64> part;
    QSet<qint64> refunds;
};
RefundStates refundStates(store::ReceiptConnection& connection, const ReceiptKind& kind);

// The mark a refund prints in the reprint object.
inline const QString refundMark = QStringLiteral("退费");

} // namespace receipts
