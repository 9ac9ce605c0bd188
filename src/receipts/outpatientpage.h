#pragma once

#include "receipts/receiptpage.h"

namespace receipts {

// ts1, the outpatient receipt "门诊医药费收据": the name, date and number line, seven fees in
// two groups, the total in figures and in capitals, the stamp cell; "打印" stores and prints
// the receipt, "下一张" (btn1) asks for the reset of both receipt pages.
class OutpatientPage : public ReceiptPage {
    Q_OBJECT
public:
    explicit OutpatientPage(Desk& desk, QWidget* parent = nullptr);

    // Recomputes the total in figures and capitals from the fee fields.
    void edtzyfChange();
    // Save and print: confirm, store the row in tmz, record and advance the number, fill
    // mz.fr3 and show the preview.
    void btnPrintClick();

    // The patient's name.
    QWidget* firstField() const override;
};

} // namespace receipts
