#pragma once

#include "store/dialect.h"

#include <QString>
#include <QStringList>
#include <span>

namespace store {

// What a field of a receipt holds; it decides how the field is entered, stored, printed and
// reset.
enum class FieldRole {
    Number,   // the receipt number: stored quoted, printed as it stands, kept by the reset
    Text,     // typed text: stored quoted, printed as it stands, emptied by the reset
    Date,     // a date picker: stored quoted as "yyyy-MM-dd", printed as "yyyy年MM月dd日"
    Days,     // a whole number of days: stored bare, printed as it stands, emptied by the reset
    Fee,      // an amount that makes up the total: stored bare, printed as an amount
    Amount,   // another amount (the settlement): stored bare, printed as an amount
    Total,    // the total in figures, a display cell: stored bare, printed as an amount
    Capitals, // the total in capitals, a display cell: printed, not stored
};

// One field of a receipt kind, everywhere it appears. A null text means the field has no
// place there.
struct ReceiptField {
    FieldRole role;
    const char* caption;        // its caption on the receipt page
    const char* control;        // the objectName of its control on the page
    const char* column;         // its column in the receipt table
    const char* templateObject; // the template object its print fills
    const char* searchColumn;   // its entry in the search statement's select list
    const char* gridTitle;      // its title in the search grid
    int gridWidth;              // its width there, in pixels
    const char* sample;         // what the designer's preview shows in its object
    // The schema version that added its column to the kind's table. A template need hold only
    // the objects of the fields the first version knew; a later field's object is filled
    // where a template has it.
    int sinceVersion = 1;

    bool isStored() const { return column != nullptr; }
    // Stored bare (a number) rather than as a quoted text.
    bool isBare() const;
    // Shown right-aligned in the search grid.
    bool isNumber() const { return isBare(); }
    // The amount rules apply to its text.
    bool isAmount() const {
        return role == FieldRole::Fee || role == FieldRole::Amount || role == FieldRole::Total;
    }
    // The name its value has in the search result: the word after the last blank of its
    // select-list entry, or the whole entry.
    QString resultName() const;
    // Its column's type in the store: amounts exact numerics, the days an integer, everything
    // else (numbers, texts, "yyyy-MM-dd" dates) text, alike in both dialects.
    QString columnType(Dialect dialect) const;
};

// A column the desk stamps on every receipt it stores, not typed: who stored it and when. The
// search grid and its export show it after the fields.
struct StampColumn {
    const char* column;       // sky, prtime
    const char* searchColumn; // its entry in the search statement's select list
    const char* gridTitle;    // 收款员, 打印时间
    int gridWidth;

    QString resultName() const;
};

// A rectangle on a page at its designed size, in pixels.
struct PageRect {
    int x, y, width, height;
};

// A filter field of a search page: its label, its field and the clause its text fills.
struct SearchFilter {
    const char* labelName;
    const char* labelText;
    PageRect label;
    const char* fieldName;
    PageRect field;
    const char* clause; // " and name like "
};

// A kind's search page: its tab, its filters along the top, its button and its grid.
struct SearchLayout {
    const char* pageName; // ts3, ts4
    const char* caption;  // its tab's text
    const char* prefix;   // mz, zy: the names of the date range, the actions and the totals line
    std::span<const SearchFilter> filters; // in the order the statement takes them
    const char* buttonName;
    PageRect button;
    const char* gridName;
    // Control names in tab order; the date range and the actions follow the grid.
    std::span<const char* const> tabOrder;
};

// A kind of receipt, everything the program knows of it: its counter, table, template, pages
// and fields. The fields stand in the order of the table's and the insert statement's
// columns, which is also the order of the search's select list and of the objects a template
// must hold. The schema, the store's check, backups, the import, clearing, the window's tabs
// and the day report loop over the kinds.
struct ReceiptKind {
    int itype;                // its counter row in tnum: 0 outpatient, 1 inpatient
    const char* name;         // 门诊, 住院: how reports and messages name the kind
    const char* table;        // tmz, tzy
    const char* templateFile; // mz.fr3, zy.fr3, looked up in the working directory
    const char* dayColumn;    // the date that files a receipt under a day: operdate, jsrq
    std::span<const ReceiptField> fields;
    // What the desk stamps on each receipt (the cashier, the print time).
    std::span<const StampColumn> stamps;
    // The money a receipt moves at the desk: its paid column less its deposit column, where
    // it has one (outpatients pay the total; an inpatient settles 应交款 against the 预收款
    // taken before). Negative is money paid out.
    const char* paidColumn;    // hj, yjk
    const char* depositColumn; // null, ysk
    // The column of its payment method (支付方式).
    const char* paymentColumn;
    // The control that names the cashier on the receipt (the inpatient 结算员): filled with the
    // name of the cashier on duty and kept by the reset for the next receipt; null for none.
    const char* cashierControl;
    // The fields by whose text the day report totals the receipts (支付方式, 结算员).
    std::span<const char* const> dayGroups;
    const char* pageName;    // its receipt page: ts1, ts2
    const char* pageCaption; // the page's tab
    const char* panelName;   // the panel drawn as the paper receipt: pnl1, Panel1
    // Its button on the settings page that opens its template in the designer.
    const char* designButton;        // btnReport, btnReportZY
    const char* designButtonCaption; // 报表设计（门诊）
    SearchLayout search;
    int sinceVersion; // the schema version whose migration lays out its table

    // The field stored in that column; null when there is none.
    const ReceiptField* byColumn(const QString& column) const;
    // The field whose control has that objectName; null when there is none.
    const ReceiptField* byControl(const QString& control) const;
    // The one field of a role (Number, Total, Capitals); null when there is none.
    const ReceiptField* byRole(FieldRole role) const;
    // Every field of a role, in order.
    QList<const ReceiptField*> allOf(FieldRole role) const;
    // The objects a template of this kind must hold, in order: those of the fields of the
    // kind's first version.
    QStringList templateObjects() const;
    // The stored columns, in order; up to a schema version, those its table had then.
    QStringList storedColumns() const;
    QStringList storedColumns(int version) const;
    // The position of a field in `fields`.
    qsizetype indexOf(const ReceiptField& field) const { return &field - fields.data(); }
    // The day a receipt counts on in reports, as SQL (of a row of the kind's table named
    // `alias`, "t." or empty): its print time's day, or, for an older store's receipt without
    // one, its typed day. The store indexes this very expression (<table>_counted), so a
    // report of a day reads that day's receipts only.
    QString countedDay(const QString& alias = {}) const;
};

const ReceiptKind& outpatientKind();
const ReceiptKind& inpatientKind();
// Every kind, in the order of their counters and of the window's tabs.
std::span<const ReceiptKind* const> receiptKinds();
// The kind of a counter row; null for any other.
const ReceiptKind* kindOfCounter(int itype);

// The kind whose template has that file name (the name part, compared ignoring case); null
// for any other file.
const ReceiptKind* kindOfTemplate(const QString& fileName);

} // namespace store
