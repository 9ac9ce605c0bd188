/*
 * Shows the day report for a chosen date range in a two-column table, and prints or exports it.
 * Every button runs compute() first, so print and export always use figures freshly added up for
 * the dates on screen, held in m_report. Changing either date calls forget(), which empties the
 * table and tells the cashier to add up again. The label above the table records which range is
 * shown and when it was added up, and its being empty means nothing has been shown yet.
 */
#include "records/dayreportpage.h"

#include "printing/reportcomponent.h"
#include "receipts/desk.h"
#include "receipts/templatefill.h"
#include "records/exportdialog.h"
#include "records/reportlinestable.h"
#include "store/clock.h"
#include "widgets/controls.h"
#include "widgets/datepicker.h"
#include "widgets/dialogs.h"
#include "widgets/fonts.h"
#include "widgets/guard.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace records {

DayReportPage::DayReportPage(receipts::Desk& desk, QWidget* parent)
    : widgets::Page(QStringLiteral("ts6"), parent), m_desk(desk) {
    widgets::placeLabel(this, QStringLiteral("日期："), 19, 19, 57, 23);
    m_from = new widgets::DatePicker(QStringLiteral("dtprjfrom"), this);
    m_from->setFont(widgets::uiFont(19));
    m_from->setGeometry(73, 16, 190, 31);
    widgets::placeLabel(this, QStringLiteral("至"), 270, 19, 24, 23);
    m_to = new widgets::DatePicker(QStringLiteral("dtprjto"), this);
    m_to->setFont(widgets::uiFont(19));
    m_to->setGeometry(298, 16, 190, 31);
    QPushButton* query = widgets::placeButton(this, QStringLiteral("btnrjquery"),
                                              QStringLiteral("统计"), 510, 12, 90, 38);
    QPushButton* print = widgets::placeButton(this, QStringLiteral("btnrjprint"),
                                              QStringLiteral("打印"), 610, 12, 90, 38);
    QPushButton* exportButton = widgets::placeButton(this, QStringLiteral("btnrjexport"),
                                                     QStringLiteral("导出"), 710, 12, 90, 38);

    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("tblrj"));
    m_table->setFont(widgets::uiFont(16));
    m_table->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("数值")});
    m_table->horizontalHeader()->setFont(widgets::uiFont(16));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(24);
    m_table->setColumnWidth(0, 320);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setGeometry(19, 86, 600, 444);
    // Which range the figures shown are of, and when they were added up.
    m_shown =
        widgets::placeLabel(this, QString(), 19, 56, 600, 26, 16, QStringLiteral("lblrjrange"));

    setTabOrder(m_from, m_to);
    setTabOrder(m_to, query);
    setTabOrder(query, print);
    setTabOrder(print, exportButton);
    setTabOrder(exportButton, m_table);
    connect(query, &QPushButton::clicked, this, widgets::guard([this] { btnrjqueryClick(); }));
    connect(print, &QPushButton::clicked, this, widgets::guard([this] { btnrjprintClick(); }));
    connect(exportButton, &QPushButton::clicked, this,
            widgets::guard([this] { btnrjexportClick(); }));
    // Figures of another range never stay on screen as if they were this one's.
    for (widgets::DatePicker* picker : {m_from, m_to})
        connect(picker, &QDateEdit::dateChanged, this, widgets::guard([this] { forget(); }));
    // Setting the dates fires dateChanged, but forget() returns at once because the label is still
    // empty.
    setToday();
}

void DayReportPage::resizeEvent(QResizeEvent* event) {
    widgets::Page::resizeEvent(event);
    // The table takes the page below the dates, down to its margin.
    m_table->setGeometry(19, 86, std::max(600, width() - 38), std::max(200, height() - 86 - 19));
    m_shown->resize(m_table->width(), m_shown->height());
}

// Only acts once something has been shown; resetting the report makes show() draw an empty table.
void DayReportPage::forget() {
    if (m_shown->text().isEmpty())
        return;
    m_report = receipts::DayReport();
    show();
    m_shown->setText(QStringLiteral("日期已改变，请点击“统计”"));
}

void DayReportPage::setToday() {
    const QDate today = m_desk.clock().today();
    m_from->setDate(today);
    m_to->setDate(today);
}

// A reversed range is refused before any store access. A failed computation resets the report and
// clears the label, so no earlier figures remain shown.
bool DayReportPage::compute() {
    if (const QString misordered = widgets::misorderedRange(m_from->date(), m_to->date());
        !misordered.isEmpty()) {
        widgets::showMessage(misordered);
        return false;
    }
    QString error;
    m_report =
        receipts::computeDayReport(m_desk.connection(), m_from->date(), m_to->date(), &error);
    if (!error.isEmpty()) {
        m_report = receipts::DayReport();
        show();
        m_shown->clear();
        widgets::showMessage(QStringLiteral("统计失败：%1").arg(error));
        return false;
    }
    show();
    const QString pattern = widgets::DatePicker::displayPattern;
    const QString from = m_from->date().toString(pattern), to = m_to->date().toString(pattern);
    // A one-day range shows its date once, otherwise "from至to", followed by the time it was added
    // up.
    m_shown->setText(QStringLiteral("%1的统计（%2 统计）")
                         .arg(from == to ? from : QStringLiteral("%1至%2").arg(from, to),
                              m_desk.clock().now().toString(QStringLiteral("HH:mm:ss"))));
    return true;
}

// A report with no kinds (the reset state) shows no lines rather than formatting an empty report.
void DayReportPage::show() {
    showReportLines(*m_table,
                    m_report.kinds.empty() ? QList<receipts::ReportLine>()
                                           : receipts::reportLines(m_report),
                    LineValues::Right);
}

void DayReportPage::btnrjqueryClick() {
    compute();
}

// The figures are recomputed before printing; prepareTemplate has already shown any template
// problem, so a false result just stops.
void DayReportPage::btnrjprintClick() {
    if (!compute())
        return;
    printing::ReportComponent& printer = m_desk.report();
    if (!receipts::prepareTemplate(printer, receipts::dayReportTemplate,
                                   printing::objectNames(receipts::dayReportObjects())))
        return;
    receipts::fillTemplate(printer, receipts::dayReportFills(m_report, m_desk.clock().now()));
    const QString from = m_from->date().toString(Qt::ISODate);
    const QString to = m_to->date().toString(Qt::ISODate);
    // The document name uses ISO dates, independent of the picker's display pattern.
    printer.setDocumentName(from == to ? QStringLiteral("收费日结-%1").arg(from)
                                       : QStringLiteral("收费日结-%1至%2").arg(from, to));
    printer.ShowReport();
}

void DayReportPage::btnrjexportClick() {
    if (!compute())
        return;
    // Today's date is used in the proposed file name, not the report's range.
    exportTable(this, dayReportTable(m_report), QStringLiteral("收费日结"), m_desk.clock().today());
}

} // namespace records
