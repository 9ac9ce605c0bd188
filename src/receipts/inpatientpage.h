#pragma once

#include "receipts/receiptpage.h"

namespace receipts {

// ts2, the inpatient receipt "住院费用收据": number, inpatient number, name and work unit, the
// stay with its length, fourteen fees in four column pairs, the total in capitals and in
// figures, the settlement block with the refund, the stamp cell, settlement date and clerk.
class InpatientPage : public ReceiptPage {
    Q_OBJECT
public:
    explicit InpatientPage(Desk& desk, QWidget* parent = nullptr);

    void cwfChange();     // the total from the fourteen fees
    void yskChange();     // the refund from the advance and the amount due
    void dtpzyrqChange(); // the length of stay from the two hospital dates
    void btnPrintzyClick();

protected:
    // A discharge before the admission is refused; an empty patient's name is asked about.
    bool acceptEntries() override;
    // An empty length of stay is stored and printed as "0".
    void completeEntries() override;

private:
    QLineEdit* edit(const char* name) const;
    QDate dateOf(const char* name) const;
};

} // namespace receipts
