#pragma once

#include "receipts/dayreport.h"

class QTableWidget;

namespace records {

// How a report's values stand in their column: all at the right, or only the amounts (the
// texts, such as number ranges, at the left).
enum class LineValues { Right, AmountsRight };

// Fills a two-column table (caption, value) with a report's lines, headings bold on the
// alternate background.
void showReportLines(QTableWidget& table, const QList<receipts::ReportLine>& lines,
                     LineValues values);

} // namespace records
