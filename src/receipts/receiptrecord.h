#pragma once

#include "receipts/receiptkinds.h"
#include "receipts/templatefill.h"
#include "store/dialect.h"
#include "store/receiptsave.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace receipts {

// The texts of one receipt, one per field of its kind and in the kind's order: what the
// page's controls hold, a date as "yyyy-MM-dd" and the capitals as shown.
using ReceiptValues = QStringList;

// How messages name a field: its caption without blanks and colon ("中药费"); the total is
// "合计".
QString fieldName(const ReceiptField& field);

// The row to store: the stored fields' columns and values. Texts go as they are, the days as
// a whole number, amounts as their two-decimal text that the insert turns into the exact
// number it denotes (store::insertStatement).
store::ReceiptRow receiptRow(const ReceiptKind& kind, const ReceiptValues& values);

// Why a receipt cannot be stored as it stands: the text the cashier is shown once, in a
// message box or, for the conversion errors, in the standard error box.
struct SaveRefusal {
    QString text;
    bool errorBox = false;
};

// The checks before a receipt is stored, in order, the first that fails giving the refusal;
// nothing when the receipt may be stored. Nothing throws:
// - a typed text that cannot be stored as it is (a control character, NUL among them, or
//   half of a surrogate pair): "姓名含有无法保存的字符";
// - a value stored as a number that is no plain number literal: the days "住院天数：应为整数",
//   an amount "保存数据失败";
// - a receipt number that is no whole number of at most ten digits, an amount that is no
//   valid amount, a total of the fees beyond the money range: the conversion's own text in
//   the error box ("''12a'' is not a valid integer value");
// - an amount the receipt cannot store as it prints it: negative, more than two decimal
//   places, or an amount or total from the printable limit on (amountLimitRefusal).
std::optional<SaveRefusal> saveRefusal(const ReceiptKind& kind, const ReceiptValues& values);

// The refusal of an amount or total from 10000000000000 yuan on, beyond what the capitals
// spell: "<field>：金额超出收据能打印的范围（最多 9999999999999.99）".
QString amountLimitRefusal(const ReceiptField& field);

// What the print writes into the template's objects: texts and the number as they stand,
// dates as "yyyy年MM月dd日", amounts shown with two decimals, the capitals as shown.
std::vector<Fill> templateFills(const ReceiptKind& kind, const ReceiptValues& values);

// The values of a stored receipt, from the texts of its stored columns (in the order of
// ReceiptKind::storedColumns()): the capitals are those of the stored total, as its first
// print showed them.
ReceiptValues storedValues(const ReceiptKind& kind, const QStringList& storedTexts);

// The search statement up to its filters: "select <search columns> from <table> where 1=1 ",
// the fields' columns followed by the stamps' (the cashier, the print time).
QString searchStatementBase(const ReceiptKind& kind);

// The keys of the search's rows up to its filters, "select id from <table> where 1=1 ": with
// the same filters and order, the ids of the search's rows in its order.
QString keysStatementBase(const ReceiptKind& kind);

// The search's rows of given ids, newest first: the search's columns and last the id,
// "select <search columns>,id from <table> where id in (%1) order by id desc".
QString rowsOfKeysStatement(const ReceiptKind& kind);

// The search's totals over the same filter (the filters' part of the statement, as the
// search appends it after "where 1=1 "), one row: the receipts not void and their total, then
// the void ones and theirs, the totals in whole fen summed exactly by the store of that
// dialect (SQLite's amounts are binary reals). Without a filter, from the kind's day summaries.
QString totalsStatement(const ReceiptKind& kind, const QString& filtersPart,
                        store::Dialect dialect);

// The filter of a date range on the kind's day column, both days included:
// " and operdate between '2026-12-01' and '2026-12-12' ".
QString dayRangeClause(const ReceiptKind& kind, const QDate& from, const QDate& to);

} // namespace receipts
