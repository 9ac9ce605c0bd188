/*
 * Picks the page class for a receipt kind, builds the page, and sets its date pickers to the desk
 * clock's today.
 */
#include "receipts/receiptpages.h"

#include "receipts/desk.h"
#include "receipts/inpatientpage.h"
#include "receipts/outpatientpage.h"
#include "store/clock.h"

namespace receipts {

ReceiptPage* makeReceiptPage(const ReceiptKind& kind, Desk& desk, QWidget* parent) {
    ReceiptPage* page = nullptr;
    // Kinds match by address, not by value; any other kind stops the program.
    if (&kind == &outpatientKind())
        page = new OutpatientPage(desk, parent);
    else if (&kind == &inpatientKind())
        page = new InpatientPage(desk, parent);
    else
        qFatal("receipt kind %s has no page", kind.table);
    page->setDates(desk.clock().today());
    return page;
}

} // namespace receipts
