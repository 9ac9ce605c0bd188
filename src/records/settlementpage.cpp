/*
 * Builds the settlement page from three parts: a table of the current shift's report lines, a
 * count area on the right (expected cash, counted cash, difference, note, "结账"), and the list of
 * settlements already made with a reprint button. refresh() drives everything. It recomputes
 * m_shift from the store for the cashier on duty, or for everything unsettled when nobody is on
 * duty, and then showShift and showSettlements repaint from m_shift and m_settlements.
 * btnjzsettleClick settles the m_shift that refresh last stored, and each outcome except a failure
 * calls refresh again, so a settled or changed shift is not left on screen. Reprint reads a row's
 * Settlement from m_settlements, which showSettlements keeps in step with the rows of m_made.
 */
#include "records/settlementpage.h"

#include "printing/reportcomponent.h"
#include "receipts/desk.h"
#include "receipts/templatefill.h"
#include "records/reportlinestable.h"
#include "store/clock.h"
#include "store/receiptconnection.h"
#include "store/storedvalues.h"
#include "store/storeerror.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/fonts.h"
#include "widgets/guard.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>

namespace records {

namespace {

constexpr int linesTop = 56;
constexpr int linesWidth = 480;
// Top of the settlements list; the lines table runs from linesTop to 12 px above it, so 360 - 56 -
// 12 = 292 px high.
constexpr int madeTop = 360;
constexpr int madeShown = 200; // the settlements listed, newest first

// The tables are read-only and select one whole row at a time. Tab navigation inside them is off,
// so Tab leaves the table for the next control in the tab order set in the constructor instead of
// walking its cells.
QTableWidget* placeTable(QWidget* parent, const QString& name, const QStringList& titles) {
    auto* table = new QTableWidget(0, int(titles.size()), parent);
    table->setObjectName(name);
    table->setFont(widgets::uiFont(16));
    table->setHorizontalHeaderLabels(titles);
    table->horizontalHeader()->setFont(widgets::uiFont(16));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(24);
    table->setTabKeyNavigation(false);
    return table;
}

} // namespace

// Controls sit at fixed coordinates of the designed layout. Those appended to m_right are the ones
// resizeEvent slides right as the page widens.
SettlementPage::SettlementPage(receipts::Desk& desk, QWidget* parent)
    : widgets::Page(QStringLiteral("ts7"), parent), m_desk(desk) {
    m_cashier =
        widgets::placeLabel(this, QString(), 19, 16, 370, 30, 19, QStringLiteral("lbljzsky"));
    QPushButton* refreshButton = widgets::placeButton(this, QStringLiteral("btnjzrefresh"),
                                                      QStringLiteral("统计"), 400, 12, 90, 36);

    m_lines = placeTable(this, QStringLiteral("grdjzlines"),
                         {QStringLiteral("项目"), QStringLiteral("数值")});
    m_lines->setColumnWidth(0, 170);
    m_lines->horizontalHeader()->setStretchLastSection(true);
    m_lines->setGeometry(12, linesTop, linesWidth, madeTop - linesTop - 12);

    // Left edge of the count area: its captions are 160 px wide, so the values start at 670.
    const int x = 510;
    m_right << widgets::placeLabel(this, QStringLiteral("应收现金（元）："), x, linesTop, 160, 30);
    m_expected = widgets::placeLabel(this, QString(), x + 160, linesTop, 150, 30, 19,
                                     QStringLiteral("lbljzexpected"));
    m_right << m_expected;
    m_right << widgets::placeLabel(this, QStringLiteral("实点现金（元）："), x, linesTop + 44, 160,
                                   30);
    m_cash = widgets::placeEdit(this, QStringLiteral("edtjzcash"), x + 160, linesTop + 42, 150, 32);
    m_cash->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_right << m_cash;
    m_difference = widgets::placeLabel(this, QString(), x + 160, linesTop + 88, 150, 30, 19,
                                       QStringLiteral("lbljzdiff"));
    m_right << m_difference;
    m_right << widgets::placeLabel(this, QStringLiteral("长短款说明："), x, linesTop + 130, 150,
                                   30);
    m_note = widgets::placeEdit(this, QStringLiteral("edtjznote"), x, linesTop + 164, 300, 32);
    m_right << m_note;
    QPushButton* settle =
        widgets::placeButton(this, QStringLiteral("btnjzsettle"), QStringLiteral("结账"), x + 190,
                             linesTop + 220, 110, 40);
    m_right << settle;

    widgets::placeLabel(this, QStringLiteral("已结账："), 19, madeTop - 6, 120, 26, 16);
    m_made = placeTable(this, QStringLiteral("dbgrdjz"),
                        {QStringLiteral("结账单号"), QStringLiteral("收费员"),
                         QStringLiteral("起止时间"), QStringLiteral("应收现金"),
                         QStringLiteral("实点现金"), QStringLiteral("长短款"),
                         QStringLiteral("结账时间")});
    // One width for each of the seven titles above; the loop bound of 7 relies on both lists
    // having that length.
    const int widths[] = {150, 80, 300, 90, 90, 120, 170};
    for (int c = 0; c < 7; ++c)
        m_made->setColumnWidth(c, widths[c]);
    m_made->horizontalHeader()->setStretchLastSection(true);
    // Appended to m_right last because resizeEvent takes m_right.last() as this button and pins it
    // to the right edge.
    QPushButton* reprint =
        widgets::placeButton(this, QStringLiteral("btnjzreprint"), QStringLiteral("补打结账单"), 0,
                             madeTop - 10, 130, 30, 16);
    m_right << reprint;

    // Tab runs cash → note → 结账 → 统计 → settlements list → reprint.
    setTabOrder(m_cash, m_note);
    setTabOrder(m_note, settle);
    setTabOrder(settle, refreshButton);
    setTabOrder(refreshButton, m_made);
    setTabOrder(m_made, reprint);
    connect(refreshButton, &QPushButton::clicked, this, widgets::guard([this] { refresh(); }));
    connect(settle, &QPushButton::clicked, this, widgets::guard([this] { btnjzsettleClick(); }));
    connect(reprint, &QPushButton::clicked, this, widgets::guard([this] { btnjzreprintClick(); }));
    connect(m_cash, &QLineEdit::textChanged, this, widgets::guard([this] { showDifference(); }));
    // Each time the page is shown it reads the store again, so settlements made at another desk
    // appear, and the cursor goes to the counted-cash field.
    connect(this, &widgets::Page::shown, this, widgets::guard([this] {
                refresh();
                m_cash->setFocus();
            }));
}

void SettlementPage::refresh() {
    m_cashier->setText(
        m_desk.onDuty()
            ? QStringLiteral("收费员：%1（%2）").arg(m_desk.cashierName(), m_desk.cashierCode())
            : QStringLiteral("全部未结账的收费"));
    // m_shift carries this scope during the read. On any failure the catch replaces it with a
    // default Shift that has no kinds, which showShift and btnjzsettleClick treat as nothing to
    // show or settle.
    receipts::ShiftScope scope{m_desk.cashierCode(), !m_desk.onDuty()};
    m_shift = receipts::Shift();
    m_shift.scope = scope;
    try {
        // A connection that cannot open is turned into a StoreError so the same catch reports it.
        if (!m_desk.connection().open())
            throw store::StoreError(m_desk.connection().lastError());
        m_shift = receipts::computeShift(m_desk.connection(), scope);
    } catch (const std::exception& failure) {
        m_shift = receipts::Shift();
        widgets::showMessage(QStringLiteral("统计失败：%1").arg(QString::fromUtf8(failure.what())));
    }
    showShift();
    showSettlements();
}

// No kinds means no shift was read. The table is emptied and the expected cash is left blank
// instead of showing a zero.
void SettlementPage::showShift() {
    showReportLines(*m_lines,
                    m_shift.kinds.empty() ? QList<receipts::ReportLine>()
                                          : receipts::shiftLines(m_shift),
                    LineValues::AmountsRight);
    m_expected->setText(m_shift.kinds.empty() ? QString() : store::moneyText(m_shift.expected));
    showDifference();
}

void SettlementPage::showDifference() {
    const std::optional<amounts::Money> counted =
        amounts::TryParseAmount(m_cash->text().trimmed().toStdString());
    m_difference->setText(
        m_cash->text().trimmed().isEmpty() || !counted || m_shift.kinds.empty()
            ? QString()
            : receipts::differenceText(amounts::AddAmounts(*counted, -m_shift.expected)));
}

// A read failure is not reported here: the error text is dropped and the list shows no rows. Rows
// follow m_settlements in order, which reprint depends on.
void SettlementPage::showSettlements() {
    QString error;
    const std::optional<QList<receipts::Settlement>> made =
        receipts::storedSettlements(m_desk.connection(), madeShown, &error);
    m_settlements = made.value_or(QList<receipts::Settlement>());
    m_made->setRowCount(int(m_settlements.size()));
    for (int r = 0; r < m_settlements.size(); ++r) {
        const receipts::Settlement& s = m_settlements[r];
        // Settlements whose cashier name is empty show the code in sky instead.
        const QString cashier = s.cashierName.isEmpty() ? s.sky : s.cashierName;
        const QStringList cells{s.jzh,
                                cashier,
                                s.from.isEmpty() ? QString()
                                                 : s.from + QStringLiteral(" 至 ") + s.to,
                                store::moneyText(s.expected),
                                store::moneyText(s.counted),
                                receipts::differenceText(s.difference),
                                s.settled};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Only the expected and counted columns are right-aligned; the difference column keeps
            // differenceText's default alignment.
            if (c == 3 || c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_made->setItem(r, c, item);
        }
    }
    // The first row, the newest, is selected so reprint works without a click.
    if (!m_settlements.isEmpty())
        m_made->setCurrentCell(0, 0);
}

// Settles only a shift that refresh read and that holds something to settle.
void SettlementPage::btnjzsettleClick() {
    if (m_shift.kinds.empty() || m_shift.isEmpty()) {
        widgets::showMessage(QStringLiteral("没有需要结账的收费"));
        return;
    }
    amounts::Money counted = 0;
    // countRefusal returns a message when the count or the note is refused; otherwise it leaves
    // the parsed count in counted.
    if (const QString refusal =
            receipts::countRefusal(m_cash->text(), m_note->text(), m_shift.expected, &counted);
        !refusal.isEmpty()) {
        widgets::showMessage(refusal);
        return;
    }
    // The question defaults to No, because settling cannot be undone.
    if (widgets::askYesNo(
            QStringLiteral("确定结账吗？\n应收现金 %1 元，实点现金 %2 元，%3。\n"
                           "结账后这些收据不能再作废，只能退费。")
                .arg(store::moneyText(m_shift.expected), store::moneyText(counted),
                     receipts::differenceText(amounts::AddAmounts(counted, -m_shift.expected))),
            QMessageBox::No) != QMessageBox::Yes)
        return;
    // The shift as shown is passed in, so settleShift can answer Changed when the store no longer
    // matches it.
    const receipts::SettleOutcome outcome =
        receipts::settleShift(m_desk.connection(), m_shift, m_desk.cashierName(), counted,
                              m_note->text(), m_desk.clock().now(), m_desk.signer());
    switch (outcome.result) {
    // The fields are cleared and the page is refreshed before printing, so the new settlement
    // already heads the list when the report opens.
    case receipts::SettleOutcome::Settled:
        m_cash->clear();
        m_note->clear();
        refresh();
        widgets::showMessage(QStringLiteral("已结账，结账单号 %1").arg(outcome.settlement.jzh));
        print(outcome.settlement);
        return;
    case receipts::SettleOutcome::Changed:
        refresh();
        widgets::showMessage(QStringLiteral("结账内容已变化：另一台收费台已为该收费员结账，或有新"
                                            "的收费或作废，请核对后重新结账"));
        return;
    case receipts::SettleOutcome::Empty:
        refresh();
        widgets::showMessage(QStringLiteral("没有需要结账的收费"));
        return;
    // Only a failure leaves the switch, and it ends with the store's error text.
    case receipts::SettleOutcome::Failed:
        break;
    }
    widgets::showMessage(QStringLiteral("结账失败，没有保存：%1").arg(outcome.error));
}

void SettlementPage::btnjzreprintClick() {
    // currentRow is -1 when nothing is selected; the upper bound guards against a table that no
    // longer matches m_settlements.
    const int row = m_made->currentRow();
    if (row < 0 || row >= m_settlements.size()) {
        widgets::showMessage(QStringLiteral("请先选中一张结账单"));
        return;
    }
    print(m_settlements[row]);
}

void SettlementPage::print(const receipts::Settlement& settlement) {
    printing::ReportComponent& printer = m_desk.report();
    // When the template cannot be prepared, nothing is filled or shown.
    if (!receipts::prepareTemplate(printer, receipts::settlementTemplate,
                                   printing::objectNames(receipts::settlementObjects())))
        return;
    receipts::fillTemplate(printer, receipts::settlementFills(settlement));
    // The document is named after the settlement number, e.g. "结账单-" followed by jzh.
    printer.setDocumentName(QStringLiteral("结账单-%1").arg(settlement.jzh));
    printer.ShowReport();
}

void SettlementPage::resizeEvent(QResizeEvent* event) {
    widgets::Page::resizeEvent(event);
    // The count stays at the right edge; the lists take the rest.
    constexpr int designedWidth = 837;
    // Extra width beyond the designed 837 px, never negative. At 1037 px the shift is 200: the
    // cash field moves from 670 to 870 and the lines table widens from 480 to 680.
    const int shift = std::max(0, width() - designedWidth);
    for (QWidget* control : m_right) {
        // The designed x is recorded on the first resize, so later resizes move from it and do not
        // add their shifts together.
        const int designedX = control->property("designedX").isValid()
                                  ? control->property("designedX").toInt()
                                  : control->x();
        control->setProperty("designedX", designedX);
        control->move(designedX + shift, control->y());
    }
    QWidget* reprint = m_right.last();
    // The reprint button ignores the shift and sits 12 px from the right edge, level with the list
    // it acts on.
    reprint->move(width() - reprint->width() - 12, reprint->y());
    m_lines->setGeometry(12, linesTop, linesWidth + shift, madeTop - linesTop - 12);
    // The settlements list spans the full width less 12 px on each side and is never shorter than
    // 60 px.
    m_made->setGeometry(12, madeTop + 24, width() - 24, std::max(60, height() - madeTop - 36));
}

} // namespace records
