#pragma once

#include "store/receiptkinds.h"

namespace receipts {

// The receipt kinds are written once, in the store's kind table; the pages name them here.
using store::FieldRole;
using store::inpatientKind;
using store::kindOfCounter;
using store::kindOfTemplate;
using store::outpatientKind;
using store::ReceiptField;
using store::ReceiptKind;
using store::receiptKinds;

} // namespace receipts
