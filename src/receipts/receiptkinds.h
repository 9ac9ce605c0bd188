#pragma once

#include <QString>
#include <QStringList>
#include <span>

namespace receipts {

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
};

// A kind of receipt: its counter, table, template and fields. The fields stand in the order
// of the insert statement's columns, which is also the order of the search's select list
// and of the objects a template must hold.
struct ReceiptKind {
    int itype;                // its counter row in tnum: 0 outpatient, 1 inpatient
    const char* name;         // 门诊, 住院: how reports and messages name the kind
    const char* table;        // tmz, tzy
    const char* templateFile; // mz.fr3, zy.fr3, looked up in the working directory
    const char* dayColumn;    // the date that files a receipt under a day: operdate, jsrq
    std::span<const ReceiptField> fields;
    // The fields by whose text the day report totals the receipts (支付方式, 结算员).
    std::span<const char* const> dayGroups;

    // The field whose control has that objectName; null when there is none.
    const ReceiptField* byControl(const QString& control) const;
    // The one field of a role (Number, Total, Capitals); null when there is none.
    const ReceiptField* byRole(FieldRole role) const;
    // Every field of a role, in order.
    QList<const ReceiptField*> allOf(FieldRole role) const;
    // The objects a template of this kind must hold, in order.
    QStringList templateObjects() const;
    // The stored columns, in order.
    QStringList storedColumns() const;
    // The position of a field in `fields`.
    qsizetype indexOf(const ReceiptField& field) const { return &field - fields.data(); }
};

const ReceiptKind& outpatientKind();
const ReceiptKind& inpatientKind();
// Both kinds, outpatient first.
std::span<const ReceiptKind* const> receiptKinds();

// The kind whose template has that file name (the name part, compared ignoring case); null
// for any other file.
const ReceiptKind* kindOfTemplate(const QString& fileName);

} // namespace receipts
