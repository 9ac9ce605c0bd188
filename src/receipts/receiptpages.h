#pragma once

#include "receipts/receiptkinds.h"

class QWidget;

namespace receipts {

class Desk;
class ReceiptPage;

// The receipt page of a kind, laid out by its own page class, its dates at the desk's today.
// The one place that knows which class lays out which kind.
ReceiptPage* makeReceiptPage(const ReceiptKind& kind, Desk& desk, QWidget* parent = nullptr);

} // namespace receipts
