#pragma once

#include "records/tableexport.h"

class QDate;
class QWidget;

namespace receipts {
struct DayReport;
}

namespace records {

// "导出": asks for the file (a name with `today`'s date proposed; .xlsx or .csv by the type
// chosen), writes the table with a progress dialog for more than 100,000 rows (which may stop
// it), a table whose cells may be read on any thread on a thread of its own with the dialog
// whatever its size, and says where it went or why it could not.
void exportTable(QWidget* parent, const ExportTable& table, const QString& name,
                 const QDate& today);

// The day report as a table: the caption, a count or a range, an amount.
ExportTable dayReportTable(const receipts::DayReport& report);

} // namespace records
