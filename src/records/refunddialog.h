#pragma once

#include "receipts/refund.h"

#include <QDialog>

class QLineEdit;
class QTableWidget;

namespace records {

// dlgrefund, "退费": the receipt's fee lines (grdrefund: 项目, 原金额, 可退金额, 退费金额) with
// what each can still refund, all of it proposed and any line lowered by typing; the reason
// (edtrefundreason) is required. "确定退费" (btnrefundok) accepts only amounts the receipt can
// refund (receipts::refundRefusal) and a reason that can be kept; otherwise it says why and
// stays open.
class RefundDialog : public QDialog {
    Q_OBJECT
public:
    RefundDialog(const receipts::ReceiptKind& kind, const QString& number,
                 const receipts::Refundable& what, QWidget* parent = nullptr);

    // The amounts typed, one per fee line of the kind, in order.
    QStringList amounts() const;
    QString reason() const;

private:
    void confirm();

    const receipts::Refundable& m_what;
    QTableWidget* m_lines;
    QLineEdit* m_reason;
};

// Why a refund's reason cannot be kept; the empty text when it can. Taken trimmed.
QString refundReasonRefusal(const QString& reason);

} // namespace records
