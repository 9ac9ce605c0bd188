#pragma once

#include "receipts/receiptrecord.h"

namespace printing {
class ReportComponent;
}
namespace store {
class ReceiptConnection;
}

namespace receipts {

// The object of a receipt template that marks a reprint: empty on a first print, "补打" on a
// reprint. A template without it still prints.
inline const QString reprintObject = QStringLiteral("edtbd");
inline const QString reprintMark = QStringLiteral("补打");

// The object that names the cashier who took the money: "收款员：<name>", empty on a desk
// without log-in. A template without it still prints.
inline const QString cashierObject = QStringLiteral("edtsky");
QString cashierLine(const QString& cashierName);

// The objects of a signed receipt: its QR code (edtqr, the text the desk sealed) and its check
// code (edtjym, "校验码：K7QW-3MZA"); both empty for a receipt without a ledger entry. A
// template without them still prints.
inline const QString qrObject = QStringLiteral("edtqr");
inline const QString checkCodeObject = QStringLiteral("edtjym");
struct ReceiptSeal {
    QString code;      // the QR code's text
    QString checkCode; // "K7QW-3MZA"
};
QString checkCodeLine(const QString& checkCode);
// The seal of a stored receipt, as its ledger entry keeps it (a reprint prints the same code);
// empty when it has none or the store cannot say.
ReceiptSeal storedSeal(store::ReceiptConnection& connection, int kind, qint64 id);

// Loads the kind's template into the report component and checks that it holds every object
// the print fills; shows the message and returns false when it does not.
bool loadReceiptTemplate(printing::ReportComponent& report, const ReceiptKind& kind);

// How the preview names a receipt's print job and PDF: "住院收据-0000000042", a reprint
// "住院收据-0000000042-补打", a refund "门诊收据-0000000043-退费".
QString receiptDocumentName(const ReceiptKind& kind, const ReceiptValues& values,
                            const QString& mark);

// Fills the loaded template with the receipt (the reprint mark on a reprint, the cashier who
// stored it) and shows the preview; returns when it is closed.
void showReceipt(printing::ReportComponent& report, const ReceiptKind& kind,
                 const ReceiptValues& values, bool reprint, const QString& cashierName = {},
                 const ReceiptSeal& seal = {});
// The same with any mark in the reprint object ("退费" on a refund).
void showMarkedReceipt(printing::ReportComponent& report, const ReceiptKind& kind,
                       const ReceiptValues& values, const QString& mark, const QString& cashierName,
                       const ReceiptSeal& seal = {});

} // namespace receipts
