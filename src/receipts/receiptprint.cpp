#include "receipts/receiptprint.h"

#include "printing/reportcomponent.h"
#include "receipts/templatefill.h"

namespace receipts {

bool loadReceiptTemplate(printing::ReportComponent& report, const ReceiptKind& kind) {
    return prepareTemplate(report, QString::fromLatin1(kind.templateFile), kind.templateObjects());
}

void showReceipt(printing::ReportComponent& report, const ReceiptKind& kind,
                 const ReceiptValues& values, bool reprint) {
    std::vector<Fill> fills = templateFills(kind, values);
    fills.emplace_back(reprintObject, reprint ? reprintMark : QString());
    fillTemplate(report, fills);
    report.ShowReport();
}

} // namespace receipts
