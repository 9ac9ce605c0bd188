#pragma once

#include <QString>

namespace records {

// Reads back a workbook just written and checks that it is whole: a complete zip whose sheet
// inflates to its recorded size and checksum and ends with row `lastRow`. A disk that filled
// while the workbook's parts were written leaves it short, which the writer itself does not
// notice. Returns why it is not whole, in Chinese; the empty text when it is.
QString workbookProblem(const QString& path, qint64 lastRow);

} // namespace records
