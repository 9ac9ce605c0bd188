#pragma once

#include "store/receiptsave.h"
#include "store/runsql.h"

#include <QString>

namespace printing {
class ReportComponent;
}

namespace receipts {

// What the receipt pages use of the main window: the statement runner on the scratch query,
// receipt numbering, storing a receipt and the report component.
class ReceiptDesk {
public:
    virtual ~ReceiptDesk() = default;
    virtual store::StatementResult RunSql(const QString& statement, bool execute) = 0;
    virtual QString GetNextNumber(int kind) = 0;
    // Stores one receipt with its counter in one transaction (store::saveReceipt).
    virtual store::SaveOutcome StoreReceipt(const store::ReceiptRow& row, qint64 number,
                                            const QString& numberText, bool proposed) = 0;
    virtual printing::ReportComponent& frxReport1() = 0;
};

} // namespace receipts
