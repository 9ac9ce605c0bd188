#pragma once

#include "receipts/receiptkinds.h"
#include "store/receiptlog.h"
#include <QString>

namespace receipts {
class Desk;
}

namespace records {

// "补打": asks "补打收据 <number>?", then prints the stored receipt again through the kind's
// template and preview with the texts of its first print and the mark "补打", and records the
// reprint. No receipt row and no counter changes. A void receipt, one no longer stored, or one
// whose stored row no longer holds what the grid shows ("收据 <number> 已在别处改变，请重新查询")
// is refused with a message.
void reprintReceipt(const receipts::ReceiptKind& kind, receipts::Desk& desk,
                    const store::ShownReceipt& shown);

// The longest void reason, in characters.
inline constexpr int voidReasonLength = 200;

// Why a void reason cannot be recorded, naming it ("作废原因最多 200 个字"); the empty text
// when it can. The reason is taken trimmed.
QString voidReasonRefusal(const QString& reason);

// "作废": asks for the reason (an empty one, or one voidReasonRefusal refuses, is asked again;
// cancelling does nothing) and records the receipt as void. Returns whether it was voided; every
// other outcome is told.
bool voidReceiptWithReason(const receipts::ReceiptKind& kind, receipts::Desk& desk,
                           const store::ShownReceipt& shown);

// "退费": another cashier's receipt needs a 管理员 (asked first); a void receipt, a refund or a
// receipt refunded whole is refused with a message; otherwise dlgrefund, then the refund is
// stored as a receipt of its own and printed with "退费". Returns whether it was stored.
bool refundReceiptWithDialog(const receipts::ReceiptKind& kind, receipts::Desk& desk,
                             const store::ShownReceipt& shown);

} // namespace records
