#include "records/searchpage.h"

#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "records/searchstatement.h"
#include "store/literals.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/focusmove.h"
#include "widgets/fonts.h"
#include "widgets/guard.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>

namespace records {

namespace {

constexpr int designedWidth = 837;
constexpr int gridTop = 64;
constexpr int gridHeight = 484;

// The grid shows the search's columns with the titles and widths of the kind's fields.
QList<GridColumn> gridColumns(const receipts::ReceiptKind& kind) {
    QList<GridColumn> columns;
    for (const receipts::ReceiptField& field : kind.fields)
        if (field.searchColumn)
            columns.append({field.resultName(), QString::fromUtf8(field.gridTitle), field.gridWidth,
                            field.isNumber()});
    return columns;
}

} // namespace

SearchPageLayout SearchPageLayout::outpatient() {
    return {
        "ts3",
        receipts::searchStatementBase(receipts::outpatientKind()),
        {{"Label7", "姓名：", {19, 19, 57, 23}, "EDmzname", {73, 17, 170, 31}, " and name like "},
         {"Label9", "NO：", {272, 19, 45, 23}, "EDmzno", {323, 16, 170, 31}, " and num like "}},
        "btnmzquery",
        {712, 12, 99, 41},
        "dbgrdmz",
        gridColumns(receipts::outpatientKind()),
        {"EDmzname", "EDmzno", "btnmzquery", "dbgrdmz"}};
}

SearchPageLayout SearchPageLayout::inpatient() {
    return {
        "ts4",
        receipts::searchStatementBase(receipts::inpatientKind()),
        {{"Label8", "姓名：", {19, 19, 57, 23}, "EDzyname", {73, 17, 170, 31}, " and name like "},
         {"Label12", "NO：", {272, 19, 45, 23}, "EDzyno", {316, 17, 146, 31}, " and num like "},
         {"Label13", "住院号：", {487, 19, 76, 23}, "EDzyh", {560, 17, 146, 31}, " and zyh like "}},
        "btnzyquery",
        {712, 12, 99, 41},
        "dbgrd1",
        gridColumns(receipts::inpatientKind()),
        {"EDzyname", "btnzyquery", "dbgrd1", "EDzyno", "EDzyh"}};
}

SearchPage::SearchPage(SearchPageLayout layout, store::StoreQuery* query, RunQuery runQuery,
                       QWidget* parent)
    : widgets::Page(layout.pageName, parent), m_layout(std::move(layout)),
      m_runQuery(std::move(runQuery)) {
    auto* enterMovesFocus = new widgets::EnterMovesFocus(this);
    for (const auto& filter : m_layout.filters) {
        const QRect& l = filter.labelRect;
        widgets::placeLabel(this, filter.labelText, l.x(), l.y(), l.width(), l.height(), 19,
                            filter.labelName);
        const QRect& f = filter.fieldRect;
        m_filters.push_back(
            widgets::placeEdit(this, filter.fieldName, f.x(), f.y(), f.width(), f.height()));
        enterMovesFocus->watch(m_filters.back());
    }
    const QRect& b = m_layout.buttonRect;
    m_button = widgets::placeButton(this, m_layout.buttonName, QStringLiteral("查询"), b.x(), b.y(),
                                    b.width(), b.height());

    m_grid = new QTableView(this);
    m_grid->setObjectName(m_layout.gridName);
    m_grid->setFont(widgets::uiFont(16));
    m_grid->setGeometry(0, gridTop, designedWidth, gridHeight);
    m_model = new ResultModel(query, m_layout.columns, this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setTabKeyNavigation(true);
    m_grid->setShowGrid(true);
    m_grid->setSortingEnabled(false);
    m_grid->setWordWrap(false);
    QHeaderView* titles = m_grid->horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(true);
    titles->setFont(widgets::uiFont(16));
    for (int c = 0; c < m_layout.columns.size(); ++c)
        m_grid->setColumnWidth(c, m_layout.columns[c].width);
    // The indicator column: fixed rows, so a million of them cost nothing to lay out.
    QHeaderView* indicator = m_grid->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(24);
    indicator->setFixedWidth(18);
    indicator->setDefaultAlignment(Qt::AlignCenter);

    auto followCurrent = [this] {
        connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { m_model->setCurrentRow(current.row()); });
    };
    followCurrent();
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_model->index(0, 0));
    });

    QList<QWidget*> order;
    for (const QString& name : m_layout.tabOrder)
        order << findChild<QWidget*>(name);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_button, &QPushButton::clicked, this, widgets::guard([this] { search(); }));
}

QString SearchPage::statement() const {
    std::vector<Filter> filters;
    for (std::size_t i = 0; i < m_filters.size(); ++i)
        filters.emplace_back(m_layout.filters[i].clause, m_filters[i]->text());
    return buildSearchStatement(m_layout.baseStatement, filters);
}

void SearchPage::clearFilters() {
    for (QLineEdit* filter : m_filters)
        if (!filter->text().isEmpty())
            filter->clear();
}

void SearchPage::search() {
    // A filter goes into the statement as a quoted text, which only valid characters can be.
    for (std::size_t i = 0; i < m_filters.size(); ++i) {
        if (!store::isStorableText(m_filters[i]->text())) {
            QString label = m_layout.filters[i].labelText;
            label.remove(QStringLiteral("："));
            widgets::showMessage(QStringLiteral("%1含有无法查询的字符").arg(label));
            return;
        }
    }
    m_runQuery(statement());
}

void SearchPage::resizeEvent(QResizeEvent* event) {
    widgets::Page::resizeEvent(event);
    // "查询" keeps its distance to the right edge; the grid is docked to the bottom.
    const QRect& b = m_layout.buttonRect;
    m_button->move(width() - (designedWidth - b.x()), b.y());
    m_grid->setGeometry(0, std::max(gridTop, height() - gridHeight), width(),
                        height() - std::max(gridTop, height() - gridHeight));
}

} // namespace records
