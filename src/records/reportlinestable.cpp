/*
 * Fills a caption item and a value item per report line, replacing the table's rows; a heading
 * gets a bold font and the alternate background on both of its cells.
 */
#include "records/reportlinestable.h"

#include "widgets/fonts.h"

#include <QTableWidget>

namespace records {

void showReportLines(QTableWidget& table, const QList<receipts::ReportLine>& lines,
                     LineValues values) {
    table.setRowCount(int(lines.size()));
    const QFont heading = widgets::uiFont(16, true);
    for (int r = 0; r < lines.size(); ++r) {
        auto* caption = new QTableWidgetItem(lines[r].caption);
        auto* value = new QTableWidgetItem(lines[r].value);
        // An amount line is right-aligned under either setting; under AmountsRight a text value
        // such as a number range stays at the left.
        const bool right = values == LineValues::Right || lines[r].amount;
        value->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (lines[r].heading) {
            caption->setFont(heading);
            caption->setBackground(table.palette().alternateBase());
            value->setBackground(table.palette().alternateBase());
        }
        table.setItem(r, 0, caption);
        table.setItem(r, 1, value);
    }
}

} // namespace records
