#pragma once

#include "receipts/receiptkinds.h"
#include "receipts/templatefill.h"

#include <QStringList>
#include <vector>

namespace receipts {

// The texts of one receipt, one per field of its kind and in the kind's order: what the
// page's controls hold, a date as "yyyy-MM-dd" and the capitals as shown.
using ReceiptValues = QStringList;

// "insert into <table>(<columns>) values(<values>)" over the stored fields: texts as quoted
// literals, numbers bare as their text stands.
QString insertStatement(const ReceiptKind& kind, const ReceiptValues& values);

// Whether every value stored bare may stand in the statement as it is (the days a whole
// number); anything else could change the statement beyond its own column.
bool bareValuesArePlain(const ReceiptKind& kind, const ReceiptValues& values);

// The checks that must pass before the receipt is stored, so that nothing after the insert
// can fail on the receipt's own values. Throws the error the cashier sees: the receipt number
// that is no whole number (IntegerConversionError), an amount that is no valid amount
// (AmountConversionError), a total of the fees beyond the money range (AmountRangeError).
void checkBeforeStoring(const ReceiptKind& kind, const ReceiptValues& values);

// What the print writes into the template's objects: texts and the number as they stand,
// dates as "yyyy年MM月dd日", amounts shown with two decimals, the capitals as shown.
std::vector<Fill> templateFills(const ReceiptKind& kind, const ReceiptValues& values);

// The search statement up to its filters: "select <search columns> from <table> where 1=1 ".
QString searchStatementBase(const ReceiptKind& kind);

} // namespace receipts
