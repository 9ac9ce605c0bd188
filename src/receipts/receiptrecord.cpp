#include "receipts/receiptrecord.h"

#include "store/literals.h"
#include "store/numbering.h"
#include "widgets/amounttext.h"
#include "widgets/datepicker.h"

#include <QDate>

namespace receipts {

namespace {

const QString storedDatePattern = QStringLiteral("yyyy-MM-dd");

const QString& valueAt(const ReceiptKind& kind, const ReceiptValues& values,
                       const ReceiptField& field) {
    return values.at(kind.indexOf(field));
}

} // namespace

QString insertStatement(const ReceiptKind& kind, const ReceiptValues& values) {
    QStringList columns;
    QStringList literals;
    for (const ReceiptField& field : kind.fields) {
        if (!field.isStored())
            continue;
        const QString& value = valueAt(kind, values, field);
        columns << QString::fromLatin1(field.column);
        literals << (field.isBare() ? value : store::quoted(value));
    }
    return QStringLiteral("insert into %1(%2) values(%3)")
        .arg(QString::fromLatin1(kind.table), columns.join(QLatin1Char(',')),
             literals.join(QLatin1Char(',')));
}

bool bareValuesArePlain(const ReceiptKind& kind, const ReceiptValues& values) {
    for (const ReceiptField& field : kind.fields) {
        if (field.isStored() && field.isBare() &&
            !store::isPlainNumberLiteral(valueAt(kind, values, field),
                                         field.role == FieldRole::Days))
            return false;
    }
    return true;
}

void checkBeforeStoring(const ReceiptKind& kind, const ReceiptValues& values) {
    store::toInt32(valueAt(kind, values, *kind.byRole(FieldRole::Number)));
    QStringList fees;
    for (const ReceiptField& field : kind.fields) {
        if (field.role != FieldRole::Fee && field.role != FieldRole::Amount)
            continue;
        widgets::strictAmount(valueAt(kind, values, field));
        if (field.role == FieldRole::Fee)
            fees << valueAt(kind, values, field);
    }
    widgets::totalOf(fees);
}

std::vector<Fill> templateFills(const ReceiptKind& kind, const ReceiptValues& values) {
    std::vector<Fill> fills;
    for (const ReceiptField& field : kind.fields) {
        if (!field.templateObject)
            continue;
        const QString& value = valueAt(kind, values, field);
        QString text = value;
        if (field.role == FieldRole::Date)
            text = QDate::fromString(value, storedDatePattern)
                       .toString(widgets::DatePicker::displayPattern);
        else if (field.isAmount())
            text = widgets::shownAmount(value);
        fills.emplace_back(QString::fromLatin1(field.templateObject), text);
    }
    return fills;
}

QString searchStatementBase(const ReceiptKind& kind) {
    QStringList columns;
    for (const ReceiptField& field : kind.fields)
        if (field.searchColumn)
            columns << QString::fromUtf8(field.searchColumn);
    return QStringLiteral("select %1 from %2 where 1=1 ")
        .arg(columns.join(QLatin1Char(',')), QString::fromLatin1(kind.table));
}

} // namespace receipts
