#pragma once

#include "receipts/dayreport.h"
#include "widgets/page.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace receipts {
class Desk;
}

namespace widgets {
class DatePicker;
}

namespace records {

// ts6, "收费日结": the cashier's day report over a range of days (today by default): "统计"
// shows it, "打印" prints it from rj.fr3, "导出" writes it to a spreadsheet or CSV file.
class DayReportPage : public widgets::Page {
    Q_OBJECT
public:
    explicit DayReportPage(receipts::Desk& desk, QWidget* parent = nullptr);

    // "统计": adds up the range and shows it; a failure is told and leaves the table empty.
    void btnrjqueryClick();
    // "打印": adds up the range and prints it through rj.fr3 and the preview.
    void btnrjprintClick();
    // "导出": adds up the range and exports its lines.
    void btnrjexportClick();

    void setToday();
    const receipts::DayReport& report() const { return m_report; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool compute();
    void show();
    // The dates changed: the figures shown were of another range, and go.
    void forget();

    receipts::Desk& m_desk;
    widgets::DatePicker* m_from;
    widgets::DatePicker* m_to;
    QTableWidget* m_table;
    QLabel* m_shown;
    receipts::DayReport m_report;
};

} // namespace records
