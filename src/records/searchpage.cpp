/*
 * Builds the receipt search page for one receipt kind: filter fields, a date range, four action
 * buttons, a read-only grid over a windowed store query, a ticket-check line and a totals line. A
 * click of 查询 validates the filters, lets setUpSearch configure m_results and runs the statement.
 * The result either opens at once or later from the event loop, and both paths end in showResult,
 * which loads the void and refund marks into the ResultModel and the tally from the query's
 * totals. Every action starts from currentReceipt. resizeEvent keeps the right-hand buttons, the
 * grid and the bottom lines anchored to the page's edges.
 */
#include "records/searchpage.h"

#include "amounts/money.h"
#include "receipts/desk.h"
#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "receipts/refund.h"
#include "records/exportdialog.h"
#include "records/receiptactions.h"
#include "records/searchexport.h"
#include "records/searchstatement.h"
#include "store/clock.h"
#include "store/literals.h"
#include "store/receiptconnection.h"
#include "store/receiptlog.h"
#include "store/runsql.h"
#include "store/storedvalues.h"
#include "store/storequery.h"
#include "store/ticketcheck.h"
#include "widgets/controls.h"
#include "widgets/datepicker.h"
#include "widgets/dialogs.h"
#include "widgets/focusmove.h"
#include "widgets/fonts.h"
#include "widgets/guard.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>

namespace records {

namespace {

// The page width the layout's coordinates assume; resizeEvent measures the search button's and the
// actions' distance from the right edge against it.
constexpr int designedWidth = 837;
constexpr int rangeTop = 58; // the second row: the date range and the actions
constexpr int gridTop = 92;  // the grid, docked to the bottom above the totals line
// The totals label is 2 pixels shorter than this, and the grid ends totalsHeight + verifyHeight
// above the page's bottom.
constexpr int totalsHeight = 26;
constexpr int verifyHeight = 32; // the 验票 line between the grid and the totals
// Up to this many rows an export reads and writes on the window's thread (well under 100 ms,
// and no dialog shown); a larger one on a thread of its own.
constexpr qint64 exportRowsOnWindowThread = 2000;

} // namespace

// Walks the kind's fields in order and keeps those with searchColumn, then appends every stamp.
// This order must match the query's result columns, because currentReceipt and exportResult count
// columns the same way. Stamps are never number or amount columns.
QList<GridColumn> gridColumns(const receipts::ReceiptKind& kind) {
    QList<GridColumn> columns;
    for (const receipts::ReceiptField& field : kind.fields)
        if (field.searchColumn)
            columns.append({field.resultName(), QString::fromUtf8(field.gridTitle), field.gridWidth,
                            field.isNumber(), field.isAmount()});
    for (const store::StampColumn& stamp : kind.stamps)
        columns.append({stamp.resultName(), QString::fromUtf8(stamp.gridTitle), stamp.gridWidth,
                        false, false});
    return columns;
}

static QRect rectOf(const store::PageRect& r) {
    return QRect(r.x, r.y, r.width, r.height);
}

// The query is a child of the page, named ado plus the layout prefix, on the desk's connection.
// The controls built below take their object names from the same prefix, so a prefix mz gives
// chkmzdate, dtpmzfrom and btnmzcancel.
SearchPage::SearchPage(const receipts::ReceiptKind& kind, receipts::Desk& desk, QWidget* parent)
    : widgets::Page(QString::fromLatin1(kind.search.pageName), parent), m_kind(kind),
      m_layout(kind.search), m_desk(desk),
      m_results(new store::StoreQuery(QStringLiteral("ado") + QLatin1String(m_layout.prefix),
                                      &desk.connection(), this)) {
    const QString p = QString::fromLatin1(m_layout.prefix);
    auto* enterMovesFocus = new widgets::EnterMovesFocus(this);
    // m_filters keeps the layout's filter order, which filtersPart and search rely on when they
    // pair m_filters[i] with m_layout.filters[i]; Enter in each edit moves focus on.
    for (const auto& filter : m_layout.filters) {
        const store::PageRect& l = filter.label;
        widgets::placeLabel(this, QString::fromUtf8(filter.labelText), l.x, l.y, l.width, l.height,
                            19, QString::fromLatin1(filter.labelName));
        const store::PageRect& f = filter.field;
        m_filters.push_back(widgets::placeEdit(this, QString::fromLatin1(filter.fieldName), f.x,
                                               f.y, f.width, f.height));
        enterMovesFocus->watch(m_filters.back());
    }
    const QRect b = rectOf(m_layout.button);
    m_button = widgets::placeButton(this, QString::fromLatin1(m_layout.buttonName),
                                    QStringLiteral("查询"), b.x(), b.y(), b.width(), b.height());

    // The second row: the date range at the left, the actions at the right.
    m_dateRange = new QCheckBox(QStringLiteral("日期"), this);
    m_dateRange->setObjectName(QStringLiteral("chk%1date").arg(p));
    m_dateRange->setFont(widgets::uiFont(16));
    m_dateRange->setGeometry(19, rangeTop, 62, 28);
    m_from = new widgets::DatePicker(QStringLiteral("dtp%1from").arg(p), this);
    m_from->setFont(widgets::uiFont(16));
    m_from->setGeometry(83, rangeTop, 160, 28);
    widgets::placeLabel(this, QStringLiteral("至"), 249, rangeTop + 2, 20, 24, 16);
    m_to = new widgets::DatePicker(QStringLiteral("dtp%1to").arg(p), this);
    m_to->setFont(widgets::uiFont(16));
    m_to->setGeometry(271, rangeTop, 160, 28);
    // Both ends start at the desk clock's today, so checking 日期 without touching the pickers
    // searches a single day.
    for (widgets::DatePicker* picker : {m_from, m_to})
        picker->setDate(desk.clock().today());
    for (QWidget* picker : {static_cast<QWidget*>(m_from), static_cast<QWidget*>(m_to)})
        enterMovesFocus->watch(picker);
    const std::pair<const char*, const char*> actions[] = {
        {"reprint", "补打"}, {"void", "作废"}, {"refund", "退费"}, {"export", "导出"}};
    // The buttons are created at x 0 and placed by resizeEvent. Their index in m_actions (0
    // reprint, 1 void, 2 refund, 3 export) is what the connects at the end of the constructor use.
    for (const auto& [name, caption] : actions)
        m_actions << widgets::placeButton(this, QStringLiteral("btn%1%2").arg(p, name),
                                          QString::fromUtf8(caption), 0, rangeTop, 80, 30, 16);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QString::fromLatin1(m_layout.gridName));
    m_grid->setFont(widgets::uiFont(16));
    // The model reads its rows from m_results and adds a status column after the kind's grid
    // columns, which is why the width just past the last grid column is set on its own below.
    m_model = new ResultModel(m_results, gridColumns(m_kind), this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next control; the arrow keys walk its rows.
    m_grid->setTabKeyNavigation(false);
    m_grid->setShowGrid(true);
    m_grid->setSortingEnabled(false);
    m_grid->setWordWrap(false);
    QHeaderView* titles = m_grid->horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(true);
    titles->setFont(widgets::uiFont(16));
    const QList<GridColumn>& columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c)
        m_grid->setColumnWidth(c, columns[c].width);
    // The status column holds "部分退费" whole.
    m_grid->setColumnWidth(int(columns.size()), 84);
    // The indicator column: fixed rows, so a million of them cost nothing to lay out.
    QHeaderView* indicator = m_grid->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(24);
    indicator->setFixedWidth(18);
    indicator->setDefaultAlignment(Qt::AlignCenter);

    m_totals = widgets::placeLabel(this, QString(), 4, 0, 600, totalsHeight - 2, 16,
                                   QStringLiteral("lbl%1total").arg(p));
    // 验票: a hand scanner types the QR code's text and Enter, or the cashier types the number
    // and the check code.
    m_verifyLabel = widgets::placeLabel(this, QStringLiteral("验票"), 4, 0, 40, 26, 16,
                                        QStringLiteral("lbl%1verifycaption").arg(p));
    m_verify = widgets::placeEdit(this, QStringLiteral("edtverify"), 48, 0, 300, 26);
    m_verify->setPlaceholderText(QStringLiteral("扫码，或输入票号和校验码"));
    m_verify->setToolTip(QStringLiteral("扫描收据上的二维码后回车；或输入票号和校验码，"
                                        "如 42 K7QW-3MZA，再回车"));
    m_verifyAnswer =
        widgets::placeLabel(this, QString(), 356, 0, 460, 26, 16, QStringLiteral("lblverify"));
    // Beside the totals line while a long search reads.
    m_cancel = widgets::placeButton(this, QStringLiteral("btn%1cancel").arg(p),
                                    QStringLiteral("取消"), 0, 0, 80, totalsHeight, 16);
    m_cancel->hide();
    // While a search opens from the event loop, this timer refreshes the elapsed seconds every 200
    // ms; showResult and cancelSearch stop it.
    m_searching.setInterval(200);
    connect(&m_searching, &QTimer::timeout, this, widgets::guard([this] { showSearching(); }));
    connect(m_cancel, &QPushButton::clicked, this, widgets::guard([this] { cancelSearch(); }));
    // opened fires only for a search that went on opening after runSql returned; a search that
    // completes inside runSql reaches showResult directly from search().
    connect(m_results, &store::StoreQuery::opened, this,
            widgets::guard([this] { showResult(false); }));
    connect(m_results, &store::StoreQuery::openFailed, this, widgets::guard([this] {
                // A server that stopped answering is noted, as a search that fails at once.
                try {
                    // Any exception from checkReachable is dropped so that showResult still runs
                    // and clears the searching state.
                    m_desk.connection().checkReachable();
                } catch (...) {
                }
                showResult(true);
            }));

    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { m_model->setCurrentRow(current.row()); });
    // After each reset the first row becomes current, so the actions work on the newest receipt
    // without a click. An empty result leaves no current row, and currentReceipt refuses.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_model->index(0, 0));
    });

    // Follows the layout's list of object names. Right after the grid it inserts the controls the
    // layout does not name: the date check, both pickers, the four actions and the verify edit.
    // Consecutive pairs are then chained with setTabOrder.
    QList<QWidget*> order;
    for (const char* name : m_layout.tabOrder) {
        order << findChild<QWidget*>(QString::fromLatin1(name));
        if (qstrcmp(name, m_layout.gridName) == 0) {
            order << m_dateRange << m_from << m_to;
            for (QPushButton* action : m_actions)
                order << action;
            order << m_verify;
        }
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_button, &QPushButton::clicked, this, widgets::guard([this] { search(); }));
    connect(m_actions[0], &QPushButton::clicked, this, widgets::guard([this] { reprint(); }));
    connect(m_grid, &QTableView::doubleClicked, this, widgets::guard([this] { reprint(); }));
    connect(m_actions[1], &QPushButton::clicked, this, widgets::guard([this] { voidCurrent(); }));
    connect(m_actions[2], &QPushButton::clicked, this, widgets::guard([this] { refundCurrent(); }));
    connect(m_actions[3], &QPushButton::clicked, this, widgets::guard([this] { exportResult(); }));
    connect(m_verify, &QLineEdit::returnPressed, this, widgets::guard([this] { verifyTicket(); }));
}

// Concatenates each filter's clause (filterClause gives nothing for an empty text) and, only when
// 日期 is checked, the day range clause. The same text feeds statement() and setUpSearch's keys and
// totals statements, so all of them filter the same rows.
QString SearchPage::filtersPart() const {
    QString part;
    for (std::size_t i = 0; i < m_filters.size(); ++i)
        part += filterClause(QString::fromLatin1(m_layout.filters[i].clause), m_filters[i]->text());
    if (m_dateRange->isChecked())
        part += receipts::dayRangeClause(m_kind, m_from->date(), m_to->date());
    return part;
}

QString SearchPage::statement() const {
    return receipts::searchStatementBase(m_kind) + filtersPart() + searchOrder;
}

// Validation runs before the query is touched, so a rejected filter leaves the previous result in
// the grid.
void SearchPage::search() {
    // A filter goes into the statement as a quoted text, which only valid characters can be.
    for (std::size_t i = 0; i < m_filters.size(); ++i) {
        if (!store::isStorableText(m_filters[i]->text())) {
            QString label = QString::fromUtf8(m_layout.filters[i].labelText);
            // Stripping the full-width colon makes a label such as 姓名： read 姓名 in the message.
            label.remove(QStringLiteral("："));
            widgets::showMessage(QStringLiteral("%1含有无法查询的字符").arg(label));
            return;
        }
    }
    // misorderedRange is computed either way but reported only while the range is checked; focus
    // then goes to the from picker.
    if (const QString misordered = widgets::misorderedRange(m_from->date(), m_to->date());
        m_dateRange->isChecked() && !misordered.isEmpty()) {
        widgets::showMessage(misordered);
        m_from->setFocus();
        return;
    }
    // The ids of the result's rows, in its order, at one moment of the store; the rows shown
    // are read by their ids in that moment. A failed search leaves the grid empty; only a
    // server that cannot be reached is told.
    const QString text =
        setUpSearch(*m_results, m_kind, filtersPart(), m_desk.connection().dialect());
    // The clock starts just before runSql, so showSearching counts the whole time the statement
    // has been running.
    m_searchClock.start();
    const store::StatementResult rows = store::runSql(*m_results, m_desk.connection(), text, false);
    // If the query is still opening, the method returns here and the opened or openFailed
    // connection finishes the job. Otherwise a negative row count marks the failure.
    if (m_results->isOpening()) {
        // A search that takes longer opens from the event loop; the window stays live, and the
        // totals line tells how long it has been reading, with "取消" beside it.
        m_cancel->show();
        showSearching();
        m_searching.start();
        return;
    }
    showResult(rows < 0);
}

void SearchPage::showSearching() {
    // Elapsed milliseconds over 1000 with one decimal: 3456 ms shows 3.5.
    m_totals->setText(
        QStringLiteral("正在查询…（%1 秒）").arg(m_searchClock.elapsed() / 1000.0, 0, 'f', 1));
}

// Does nothing once the search has opened or failed, because showResult has already hidden 取消 by
// then. Closing the query makes totalsText empty, but the 查询已取消 text set here stays until the next
// search.
void SearchPage::cancelSearch() {
    if (!m_results->isOpening())
        return;
    m_results->close();
    m_searching.stop();
    m_cancel->hide();
    m_totals->setText(QStringLiteral("查询已取消"));
}

// Stops the progress display on either outcome. The void set and refund marks are read fresh from
// the store here, not from the result rows.
void SearchPage::showResult(bool failed) {
    m_searching.stop();
    m_cancel->hide();
    if (failed && m_desk.connection().lost())
        widgets::showMessage(QStringLiteral("无法查询：服务器连接中断"));
    m_model->setVoids(store::voidReceipts(m_desk.connection(), m_kind.itype));
    showRefundStates();
    // The tally is reset and filled only when the query reports exactly four totals. Counts come
    // from the first and third figures, and amounts from the second and fourth, each multiplied by
    // 100 before becoming Money. Any other size leaves zeros.
    m_tally = Tally();
    if (const std::vector<qint64>& totals = m_results->totals(); totals.size() == 4)
        m_tally = Tally{totals[0], totals[2], totals[1] * 100, totals[3] * 100};
    showTotals();
}

// Builds an id-to-mark map in three passes. A later insert replaces an earlier one, so an id in
// both whole and part shows 部分退费, and either beats the plain refund mark.
void SearchPage::showRefundStates() {
    const receipts::RefundStates states = receipts::refundStates(m_desk.connection(), m_kind);
    QHash<qint64, QString> marks;
    for (const qint64 id : states.refunds)
        marks.insert(id, receipts::refundMark);
    for (const qint64 id : states.whole)
        marks.insert(id, QStringLiteral("已退费"));
    for (const qint64 id : states.part)
        marks.insert(id, QStringLiteral("部分退费"));
    m_model->setMarks(std::move(marks));
}

void SearchPage::showTotals() {
    m_totals->setText(totalsText());
}

// Returns an empty text unless the query is open, so a failed or cancelled search blanks the line.
// With 12 valid receipts and one void, the line gives 12 and their sum, then the 作废 part with 1
// and its sum. The void part appears only when voided is positive.
QString SearchPage::totalsText() const {
    store::StoreQuery* results = m_results;
    if (!results->isOpen())
        return {};
    QString text = QStringLiteral("共 %1 张，合计 %2 元")
                       .arg(m_tally.valid)
                       .arg(store::moneyText(m_tally.total));
    if (m_tally.voided > 0)
        text += QStringLiteral("（另有作废 %1 张，%2 元）")
                    .arg(m_tally.voided)
                    .arg(store::moneyText(m_tally.voidTotal));
    return text;
}

// Only non-empty fields are cleared; an empty one is left alone.
void SearchPage::clearFilters() {
    for (QLineEdit* filter : m_filters)
        if (!filter->text().isEmpty())
            filter->clear();
}

// Refuses with a message when there is no current row or the model has no id for it (a negative
// id). Otherwise it walks the search-column fields with a running column index, in gridColumns'
// order. At that row it takes the Number and Total columns by role and the column named name from
// m_results.
std::optional<store::ShownReceipt> SearchPage::currentReceipt() {
    const int row = m_grid->currentIndex().row();
    const qint64 id = m_model->idAt(row);
    if (row < 0 || id < 0) {
        widgets::showMessage(QStringLiteral("请先查询并选中一张收据"));
        return std::nullopt;
    }
    store::ShownReceipt shown;
    shown.id = id;
    // The number, the name and the total as the search's own columns hold them.
    int column = 0;
    for (const receipts::ReceiptField& field : m_kind.fields) {
        if (!field.searchColumn)
            continue;
        const QString value = m_results->value(row, column).toString();
        if (field.role == receipts::FieldRole::Number)
            shown.number = value;
        else if (field.role == receipts::FieldRole::Total)
            shown.total = value;
        else if (field.column && qstrcmp(field.column, "name") == 0)
            shown.name = value;
        ++column;
    }
    // A row whose receipt left the store since the search (deleted by hand) reads empty.
    if (shown.number.isEmpty()) {
        widgets::showMessage(QStringLiteral("查询结果已变化，请重新查询"));
        return std::nullopt;
    }
    return shown;
}

void SearchPage::reprint() {
    if (const std::optional<store::ShownReceipt> shown = currentReceipt())
        reprintReceipt(m_kind, m_desk, *shown);
}

// Nothing changes unless voidReceiptWithReason reports success, and no search is rerun. The
// receipt's total, parsed from its grid text, leaves the valid count and sum and joins the void
// ones. With 12 valid receipts totalling 300 and a void of 25, the line then shows 11 and 275,
// plus 1 void of 25.
void SearchPage::voidCurrent() {
    const std::optional<store::ShownReceipt> shown = currentReceipt();
    if (shown && voidReceiptWithReason(m_kind, m_desk, *shown)) {
        m_model->markVoid(shown->id);
        const amounts::Money total = amounts::ParseAmount(shown->total.toStdString());
        --m_tally.valid;
        m_tally.total -= total;
        ++m_tally.voided;
        m_tally.voidTotal += total;
        showTotals();
    }
}

// A refund changes only the status marks, so just those are reread; the tally stays as it is.
void SearchPage::refundCurrent() {
    const std::optional<store::ShownReceipt> shown = currentReceipt();
    if (shown && refundReceiptWithDialog(m_kind, m_desk, *shown))
        showRefundStates();
}

// Columns follow gridColumns' order. Search fields are typed by role, testing amount first, then
// date, then days as a number, and anything else as text. Stamps come next as text, and the status
// column last. Widths are the grid's pixels divided by 8, at least 10: a 120-pixel column gives
// 15, a 60-pixel one 10.
void SearchPage::exportResult() {
    if (!m_results->isOpen()) {
        widgets::showMessage(QStringLiteral("请先查询，再导出查询结果"));
        return;
    }
    ExportTable table;
    for (const receipts::ReceiptField& field : m_kind.fields) {
        if (!field.searchColumn)
            continue;
        const ExportColumn::Kind kind =
            field.isAmount()                          ? ExportColumn::Amount
            : field.role == receipts::FieldRole::Date ? ExportColumn::Date
            : field.role == receipts::FieldRole::Days ? ExportColumn::Number
                                                      : ExportColumn::Text;
        table.columns.append(
            {QString::fromUtf8(field.gridTitle), kind, std::max(10, field.gridWidth / 8)});
    }
    for (const store::StampColumn& stamp : m_kind.stamps)
        table.columns.append({QString::fromUtf8(stamp.gridTitle), ExportColumn::Text,
                              std::max(10, stamp.gridWidth / 8)});
    // The status column's index equals the count of columns before it, and the cell function tests
    // it to serve the model's status text.
    const int status = int(table.columns.size());
    table.columns.append({ResultModel::statusTitle, ExportColumn::Text, 8});
    table.rows = m_results->rowCount();
    // A larger result is read and written on a thread of its own, the window live meanwhile.
    if (table.rows <= exportRowsOnWindowThread ||
        !readSearchApart(table, *m_results, *m_model, status))
        table.cell = [this, status](qint64 row, int column, std::string& scratch) {
            if (column == status)
                return textCell(m_model->statusText(int(row)), scratch);
            const auto [text, number] = m_model->storedValue(row, column, scratch);
            return ExportCell{text, number};
        };
    exportTable(this, table, QString::fromUtf8(m_kind.name) + QStringLiteral("收据"),
                m_desk.clock().today());
}

// A blank entry does nothing. The answer is green only for a Valid verdict. When the check names a
// receipt of this page's kind, its id is looked up among the result's keys. A row inside the
// model's count becomes current; otherwise the answer notes that the receipt is not in the current
// result.
void SearchPage::verifyTicket() {
    const QString typed = m_verify->text().trimmed();
    if (typed.isEmpty())
        return;
    const store::TicketCheck check = store::checkTicket(m_desk.connection(), typed, m_kind.itype);
    QString answer = check.text();
    const bool good = check.verdict == store::TicketCheck::Valid;
    if (check.id >= 0 && check.kind == m_kind.itype) {
        const qint64 found = m_results->rowOfKey(check.id);
        if (found >= 0 && found < m_model->rowCount())
            m_grid->setCurrentIndex(m_model->index(int(found), 0));
        else
            answer += QStringLiteral("（不在当前查询结果中）");
    }
    m_verifyAnswer->setText(answer);
    m_verifyAnswer->setStyleSheet(good ? QStringLiteral("color: #1b5e20;")
                                       : QStringLiteral("color: #b00020;"));
    // The next scan replaces the text.
    m_verify->selectAll();
}

// The button keeps its layout distance to the right edge. For example, if its right edge is at 817
// and the page is 1037 wide, right starts at 1017. The 80-pixel actions then land right to left
// with 6-pixel gaps: 导出 at 937, 退费 at 851, 作废 at 765 and 补打 at 679.
void SearchPage::resizeEvent(QResizeEvent* event) {
    widgets::Page::resizeEvent(event);
    // "查询" and the actions keep their distance to the right edge; the grid is docked to
    // the bottom above the totals line.
    const QRect b = rectOf(m_layout.button);
    m_button->move(width() - (designedWidth - b.x()), b.y());
    int right = width() - (designedWidth - (b.x() + b.width()));
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        right -= (*it)->width();
        (*it)->move(right, rangeTop);
        right -= 6;
    }
    // The grid bottom leaves room for the verify line and the totals line. At height 600 it is
    // 542, so the grid spans 92 to 542, the verify edit sits at 545 and the totals at 575.
    // std::max keeps heights non-negative on a very short page.
    const int gridBottom = height() - totalsHeight - verifyHeight;
    m_grid->setGeometry(0, gridTop, width(), std::max(0, gridBottom - gridTop));
    m_verifyLabel->move(4, gridBottom + 4);
    m_verify->move(48, gridBottom + 3);
    m_verifyAnswer->setGeometry(356, gridBottom + 3, std::max(0, width() - 360), 26);
    m_totals->setGeometry(4, gridBottom + verifyHeight + 1, width() - 8, totalsHeight - 2);
    // 取消 sits at the right end of the totals line.
    m_cancel->move(width() - m_cancel->width() - 4, gridBottom + verifyHeight);
}

} // namespace records
