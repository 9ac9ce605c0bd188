#pragma once

#include "receipts/receiptkinds.h"
#include "receipts/templatefill.h"
#include "store/receiptsave.h"

#include <QStringList>
#include <vector>

namespace receipts {

// The texts of one receipt, one per field of its kind and in the kind's order: what the
// page's controls hold, a date as "yyyy-MM-dd" and the capitals as shown.
using ReceiptValues = QStringList;

// How messages name a field: its caption without blanks and colon ("中药费"); the total is
// "合计".
QString fieldName(const ReceiptField& field);

// The row to store: the stored fields' columns and values. Texts go as they are; amounts as
// their two-decimal text and the days as their digits, which the store keeps as the numbers
// they denote, exactly as a bare literal of them would be kept.
store::ReceiptRow receiptRow(const ReceiptKind& kind, const ReceiptValues& values);

// Whether every value stored as a number is a plain number literal (the days a whole number).
bool bareValuesArePlain(const ReceiptKind& kind, const ReceiptValues& values);

// The first typed text that cannot be stored as it is (a control character, NUL among them,
// or half of a surrogate pair), as the message that names its field
// ("姓名含有无法保存的字符"); the empty text when every text can be stored.
QString textRefusal(const ReceiptKind& kind, const ReceiptValues& values);

// The conversions that must succeed before the receipt is stored. Throws the error the
// cashier sees: a receipt number that is no whole number of at most ten digits
// (IntegerConversionError), an amount that is no valid amount (AmountConversionError), a
// total of the fees beyond the money range (AmountRangeError).
void checkBeforeStoring(const ReceiptKind& kind, const ReceiptValues& values);

// The first amount the receipt cannot store as it prints it, as the message that names the
// field and says what is allowed: a negative amount, more than two decimal places, an
// amount or a total from 10000000000000 yuan on (beyond what the capitals spell); the empty
// text when every amount is fine. Runs after checkBeforeStoring.
QString amountRefusal(const ReceiptKind& kind, const ReceiptValues& values);

// What the print writes into the template's objects: texts and the number as they stand,
// dates as "yyyy年MM月dd日", amounts shown with two decimals, the capitals as shown.
std::vector<Fill> templateFills(const ReceiptKind& kind, const ReceiptValues& values);

// The values of a stored receipt, from the texts of its stored columns (in the order of
// ReceiptKind::storedColumns()): the capitals are those of the stored total, as its first
// print showed them.
ReceiptValues storedValues(const ReceiptKind& kind, const QStringList& storedTexts);

// The search statement up to its filters: "select <search columns> from <table> where 1=1 ".
QString searchStatementBase(const ReceiptKind& kind);

// The search's companion up to its filters: the id, the total and the number of each row of
// the result, "select id,hj,num from <table> where 1=1 ".
QString keysStatementBase(const ReceiptKind& kind);

// The filter of a date range on the kind's day column, both days included:
// " and operdate between '2026-12-01' and '2026-12-12' ".
QString dayRangeClause(const ReceiptKind& kind, const QDate& from, const QDate& to);

} // namespace receipts
