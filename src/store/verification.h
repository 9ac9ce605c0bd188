#pragma once

#include "store/chaincheck.h"

#include <QHash>
#include <QSqlRecord>
#include <QString>

namespace store {

class ReceiptConnection;
struct ReceiptKind;

// What of a stored receipt row (the kind's table, `select *`) differs from what its entry
// signed, as faults name them ("金额", "姓名", "票号"); empty when it holds what was signed.
QStringList receiptDifferences(const ReceiptKind& kind, const LedgerEntry& entry,
                               const QSqlRecord& row);

// Verifies the store's record against its desks' signed chains (docs/ledger.md): every chain
// entry by entry (ChainCheck); every receipt, refund, void and settlement an entry names still
// holding what was signed (a receipt its fields, a void its reason, moment and cashiers, a
// settlement its figures, and its figures per kind still those of the receipts it stamped);
// and every receipt, void and settlement of the store having its entry (those from before the
// ledger are counted apart). Receipts a later "clear" entry cleared are not missed.
//
// `since` (desk id → the last sequence already checked) makes the check incremental, as each
// start runs it: only later entries and the records they name are checked, each chain linking
// to its last checked entry. The store's records without an entry are looked for only when
// `wholeStore` is set, and so are the day summaries against the receipts
// (checkDaySummaries). `heads` receives each chain's last sequence. Throws StoreError when the
// store fails.
Verification verifyStore(ReceiptConnection& connection, const QHash<QString, qint64>& since = {},
                         QHash<QString, qint64>* heads = nullptr, bool wholeStore = true);

} // namespace store
