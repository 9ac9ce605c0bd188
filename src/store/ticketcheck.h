#pragma once

#include <QString>

namespace store {

class ReceiptConnection;

// 验票: what a scanned QR code (or a typed number and check code) says of a receipt.
struct TicketCheck {
    enum Verdict {
        Valid,          // 真实有效
        Voided,         // 已作废
        Refunded,       // 已退费
        PartlyRefunded, // 部分退费
        Altered,        // 内容与记录不符: the store no longer holds what was signed
        BadSignature,   // 签名无效: the code names this clinic's desk but its seal is forged
        NotOurs,        // 不是本院收据: no desk of this store sealed it, or nothing matches
        Failed,         // the store could not be read (`error`)
    };
    Verdict verdict = NotOurs;
    int kind = -1; // the receipt's kind and id, when found
    qint64 id = -1;
    QString number;
    QString name;  // the patient's name
    QString total; // "12.50"
    QString error;

    // The answer as the page shows it: "收据 0000000042（张三，12.50 元）：真实有效".
    QString text() const;
    static QString verdictText(Verdict verdict);
};

// Checks what a hand scanner typed (the QR code's text) or what the cashier typed: a number
// and the check code ("42 K7QW-3MZA", of a receipt of `typedKind`). The code's seal is checked
// with the desk's registered key; the receipt's ledger entry with its hash and signature; the
// stored receipt against what the entry signed; then whether it was voided or refunded.
TicketCheck checkTicket(ReceiptConnection& connection, const QString& typed, int typedKind);

} // namespace store
