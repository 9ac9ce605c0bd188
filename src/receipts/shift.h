#pragma once

#include "amounts/money.h"
#include "receipts/dayreport.h"
#include "receipts/receiptkinds.h"

#include <QList>
#include <QString>
#include <vector>

namespace store {
class ReceiptConnection;
}

namespace receipts {

// A cashier's shift: everything not yet covered by a settlement (结账). With accounts, the
// receipts the cashier stored (refunds among them) and the voids of those receipts; without,
// everything in the store not yet settled.
struct ShiftScope {
    QString cashier;       // the 工号 on duty; empty without accounts
    bool everyone = false; // a store without accounts: every unsettled record
};

// One kind's part of a shift.
struct KindShift {
    const ReceiptKind* kind = nullptr;
    qint64 receipts = 0; // every receipt, void ones and refunds included
    QString lowest;      // the lowest and the highest number, as numbers compare
    QString highest;
    qint64 voided = 0;
    amounts::Money voidTotal = 0;
    qint64 refunds = 0;
    amounts::Money refundTotal = 0; // negative: what the refunds paid out
    amounts::Money net = 0;         // the money the kind moved: received less paid out
    QStringList gaps;               // numbers within the range that no receipt holds
    qint64 moreGaps = 0;            // gaps beyond those listed
    QList<qint64> ids;              // the receipts covered, by id
};

// The money that moved by one payment method.
struct PaymentShift {
    QString method;
    amounts::Money received = 0;
    amounts::Money paidOut = 0; // positive: what went out of the drawer
};

struct Shift {
    ShiftScope scope;
    std::vector<KindShift> kinds; // in the order of the kinds
    QList<PaymentShift> payments; // in the order first met; 现金 always first
    QList<qint64> voidIds;        // the voids covered, by id
    QString from;                 // the first and the last moment of what it covers
    QString to;
    // The cash the drawer should hold: the 现金 line's received less paid out.
    amounts::Money expected = 0;

    bool isEmpty() const;
    // Whether two shifts cover exactly the same records.
    bool sameRecords(const Shift& other) const;
};

// The method a receipt without one is counted under: every receipt before the outpatient
// payment method was kept was paid in cash.
inline const QString cashMethod = QStringLiteral("现金");

// Adds up a shift from the store in exact money. On a server the covered receipts are locked
// for the rest of the transaction (a void being recorded meanwhile is waited for). Throws
// StoreError when the store fails.
Shift computeShift(store::ReceiptConnection& connection, const ShiftScope& scope);

// The lines of a settlement as the page and the print show them: per kind the receipts, the
// number range, the gaps, voids, refunds and the money moved; per payment method the money
// received and paid out; the expected cash, and (once counted) the counted cash, the
// difference and its note.
QList<ReportLine> shiftLines(const Shift& shift);

// "长款 1.50 元", "短款 0.20 元", "无长短款": the difference counted less expected.
QString differenceText(amounts::Money difference);

} // namespace receipts
