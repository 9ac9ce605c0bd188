#pragma once

#include "receipts/receiptrecord.h"

namespace printing {
class ReportComponent;
}

namespace receipts {

// The object of a receipt template that marks a reprint: empty on a first print, "补打" on a
// reprint. A template without it still prints.
inline const QString reprintObject = QStringLiteral("edtbd");
inline const QString reprintMark = QStringLiteral("补打");

// Loads the kind's template into the report component and checks that it holds every object
// the print fills; shows the message and returns false when it does not.
bool loadReceiptTemplate(printing::ReportComponent& report, const ReceiptKind& kind);

// How the preview names a receipt's print job and PDF: "住院收据-0000000042", a reprint
// "住院收据-0000000042-补打".
QString receiptDocumentName(const ReceiptKind& kind, const ReceiptValues& values, bool reprint);

// Fills the loaded template with the receipt (and the reprint mark on a reprint) and shows
// the preview; returns when it is closed.
void showReceipt(printing::ReportComponent& report, const ReceiptKind& kind,
                 const ReceiptValues& values, bool reprint);

} // namespace receipts
