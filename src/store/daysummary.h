#pragma once

#include "store/dialect.h"

#include <QString>
#include <QStringList>

namespace store {

struct ReceiptKind;

// The day summary of a kind's receipts (<table>_days): one row per day, cashier (sky) and
// text of each of the kind's day groups (支付方式, 结算员), holding what the day report adds up
// for them: the receipts counted on that day (refunds among them) with their lowest and highest
// number, the voids made that day, the money moved, and each amount field's sum, all amounts
// in whole fen. A receipt counts on its counted day (ReceiptKind::countedDay), a void on the
// day it was made, taking its receipt's amounts away again.
//
// The store keeps it itself: triggers on the kind's table and on tvoid change the row of every
// receipt and void inserted, deleted or changed, in the same transaction, whichever desk or
// program writes. So a report over any range reads a row per day instead of every receipt.
// Beside it tnumspan holds, per kind, the runs of consecutive receipt numbers the table holds
// (low, high), so that the numbers missing in a range (跳号) are found from the runs around
// it. A row's lowest and highest number are those of the receipts it still holds: deleting the
// lowest finds the next along the numbers' index.
QString daySummaryTable(const ReceiptKind& kind);
inline const QString numberSpanTable = QStringLiteral("tnumspan");

// The summary's key columns (day, sky, each day group's column) and figures, in order.
QStringList daySummaryKeys(const ReceiptKind& kind);
QStringList daySummaryFigures(const ReceiptKind& kind);
// The receipt amount columns summed, in the kind's order (the last figures).
QStringList daySummaryAmounts(const ReceiptKind& kind);

// Everything the summary needs in a store of this dialect: the tables, their indexes, the
// triggers, and the rows of the receipts the store holds already.
QStringList daySummaryLayout(Dialect dialect);

// What the summary of the kind should hold, computed from its receipts and voids: the key
// columns then the figures, one row per key, ordered by key (for the store's check).
QString daySummaryRecount(const ReceiptKind& kind, Dialect dialect);
// The summary as stored, in the same columns and order.
QString daySummaryStored(const ReceiptKind& kind);
// The runs of consecutive numbers the kind's table holds (low, high), computed and as stored,
// ordered by low.
QString numberSpansRecount(const ReceiptKind& kind, Dialect dialect);
QString numberSpansStored(const ReceiptKind& kind);

// Statements that drop the summaries, the number runs and, on a server, the triggers'
// functions (the triggers go with the tables they watch).
QStringList daySummaryDropStatements(Dialect dialect);

// The names of the tables, indexes and triggers the summaries are made of.
QStringList daySummaryObjects();

// Bulk changes of a store's receipts (clearing, restoring a backup, an import) go around the
// triggers instead of through them row by row: daySummarySuspend drops the triggers, and
// daySummaryResume makes the summaries and runs anew from the rows then held and the triggers
// again, all in the caller's transaction.
QStringList daySummarySuspend(Dialect dialect);
QStringList daySummaryResume(Dialect dialect);
// `statements` between the two: what a bulk change of whole tables runs in its transaction.
QStringList aroundDaySummaries(Dialect dialect, const QStringList& statements);
// The triggers alone (daySummaryResume makes them after the rows).
QStringList daySummaryTriggers(Dialect dialect);

} // namespace store
