#pragma once

#include "amounts/money.h"
#include "receipts/receiptkinds.h"
#include "records/resultmodel.h"
#include "store/receiptlog.h"
#include "widgets/page.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace receipts {
class Desk;
}

namespace store {
class StoreQuery;
}

namespace widgets {
class DatePicker;
}

namespace records {

// The grid's columns: the search's columns with the titles and widths of the kind's fields.
QList<GridColumn> gridColumns(const receipts::ReceiptKind& kind);

// A receipt search page (ts3, ts4): filter fields along the top with "查询" at the right; below
// them an optional date range, "补打", "作废" and "导出"; the read-only grid of the page's query;
// under it the line with the count and the total of the result. Only "查询" starts a search;
// the grid keeps its rows until the next one. The page owns the query its grid shows on the
// desk's connection (adomz, adozy), windowed: it holds the ids of the result's rows and reads
// the rows on screen by them, at the moment of the search.
class SearchPage : public widgets::Page {
    Q_OBJECT
public:
    // The search page of a kind (ts3, ts4), laid out as its kind-table entry describes.
    SearchPage(const receipts::ReceiptKind& kind, receipts::Desk& desk, QWidget* parent = nullptr);

    // The statement the filters give now: the search's own statement, with the date range before
    // its order when the range is checked.
    QString statement() const;
    // The click of "查询": runs statement() on the page's query; a failure leaves the grid
    // empty and says nothing. A search still reading after a moment goes on from the event
    // loop: the totals line says "正在查询…（N 秒）" and "取消" (btnmzcancel, btnzycancel)
    // beside it stops it ("查询已取消"). A filter holding a control character or a broken surrogate
    // is named in a message and nothing runs.
    void search();
    // Empties the filter fields (the reset for the next receipt).
    void clearFilters();
    // "补打" (also a double-click on a row): prints the current receipt again from its stored
    // row, marked "补打"; a void receipt is refused.
    void reprint();
    // "作废": asks for the reason and records the current receipt as void.
    void voidCurrent();
    // "退费": refunds the current receipt in whole or in part (refundReceiptWithDialog); the
    // status column then shows "已退费" or "部分退费".
    void refundCurrent();
    // "导出": the whole result of the last search, every row also those the grid has not
    // fetched yet, with the grid's titles and the status.
    void exportResult();
    // 验票 (Enter in edtverify): checks the scanned code or the typed number and check code,
    // shows the answer beside it (lblverify) and selects the receipt in the grid.
    void verifyTicket();

    ResultModel* model() const { return m_model; }
    // The totals line, "共 N 张，合计 X 元".
    QString totalsText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The status column's refund marks, read from the store.
    void showRefundStates();
    // The totals line's figures: the store's sums over the search's filter at the moment of
    // the search, moved by the voids made on this page since.
    struct Tally {
        qint64 valid = 0;
        qint64 voided = 0;
        amounts::Money total = 0;     // receipts not void
        amounts::Money voidTotal = 0; // the void ones
    };
    QString filtersPart() const;
    void showTotals();
    // What a search shows once its result is open (or failed): void and refund marks, totals.
    void showResult(bool failed);
    void showSearching();
    void cancelSearch();
    // The current row's receipt as the grid shows it, or nothing after telling the cashier why
    // there is none.
    std::optional<store::ShownReceipt> currentReceipt();

    const receipts::ReceiptKind& m_kind;
    const store::SearchLayout& m_layout;
    receipts::Desk& m_desk;
    store::StoreQuery* m_results;
    std::vector<QLineEdit*> m_filters;
    QCheckBox* m_dateRange;
    widgets::DatePicker* m_from;
    widgets::DatePicker* m_to;
    QPushButton* m_button;
    QList<QPushButton*> m_actions; // 补打, 作废, 导出, right to left from the page's edge
    QTableView* m_grid;
    ResultModel* m_model;
    QLabel* m_totals;
    QPushButton* m_cancel;
    QTimer m_searching; // the totals line's seconds while a search reads
    QElapsedTimer m_searchClock;
    QLabel* m_verifyLabel;
    QLineEdit* m_verify;
    QLabel* m_verifyAnswer;
    Tally m_tally;
};

} // namespace records
