#pragma once

#include "store/numbering.h"
#include "store/receiptkinds.h"
#include "store/receiptsave.h"

// An outpatient row as the receipt page builds it, its number set by the save.
inline store::ReceiptRow outpatientRow(const QString& name = QStringLiteral("张三")) {
    store::ReceiptRow row;
    row.kind = store::outpatientKind().itype;
    row.table = "tmz";
    row.columns = QStringList{"num", "name", "operdate", "hj"};
    row.values = QVariantList{QString(), name, "2016-07-06", "12.50"};
    row.numberColumn = 0;
    return row;
}
