#pragma once

#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"

// The values of the outpatient page as the cashier fills them: a name, one fee (中药费) and its
// total, paid in cash, dated 2026-12-13.
inline receipts::ReceiptValues outpatientValues(const QString& name, const QString& fee) {
    const receipts::ReceiptKind& kind = receipts::outpatientKind();
    receipts::ReceiptValues values;
    for (const receipts::ReceiptField& field : kind.fields) {
        switch (field.role) {
        case receipts::FieldRole::Number:
            values << "0000000000";
            break;
        case receipts::FieldRole::Text:
            values << (QLatin1String(field.control) == QLatin1String("edtname") ? name : "现金");
            break;
        case receipts::FieldRole::Date:
            values << "2026-12-13";
            break;
        case receipts::FieldRole::Fee:
            values << (QLatin1String(field.control) == QLatin1String("edtzyf") ? fee : "0");
            break;
        case receipts::FieldRole::Total:
            values << fee;
            break;
        default:
            values << "";
        }
    }
    return values;
}
