#include "receipts/receiptrecord.h"

#include "amounts/money.h"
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

QString fieldName(const ReceiptField& field) {
    if (field.role == FieldRole::Total)
        return QStringLiteral("合计");
    QString name = QString::fromUtf8(field.caption);
    name.remove(QLatin1Char(' '));
    name.remove(QStringLiteral("："));
    return name;
}

store::ReceiptRow receiptRow(const ReceiptKind& kind, const ReceiptValues& values) {
    store::ReceiptRow row;
    row.kind = kind.itype;
    row.table = QString::fromLatin1(kind.table);
    for (const ReceiptField& field : kind.fields) {
        if (!field.isStored())
            continue;
        const QString& value = valueAt(kind, values, field);
        if (field.role == FieldRole::Number)
            row.numberColumn = int(row.columns.size());
        row.columns << QString::fromLatin1(field.column);
        if (field.isAmount())
            row.values << widgets::shownAmount(value);
        else if (field.role == FieldRole::Days)
            row.values << value.trimmed();
        else
            row.values << value;
    }
    return row;
}

QString textRefusal(const ReceiptKind& kind, const ReceiptValues& values) {
    for (const ReceiptField& field : kind.fields)
        if (field.role == FieldRole::Text && !store::isStorableText(valueAt(kind, values, field)))
            return QStringLiteral("%1含有无法保存的字符").arg(fieldName(field));
    return {};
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
    store::parseReceiptNumber(valueAt(kind, values, *kind.byRole(FieldRole::Number)));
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

QString amountRefusal(const ReceiptKind& kind, const ReceiptValues& values) {
    // Ten-thousandths of a yuan: the capitals spell amounts below 10000000000000 yuan, and up
    // to there the store keeps every amount of two decimals exactly as it prints.
    constexpr amounts::Money printable = 100000000000000000LL;
    constexpr amounts::Money cent = 100;
    amounts::Money total = 0;
    for (const ReceiptField& field : kind.fields) {
        if (field.role != FieldRole::Fee && field.role != FieldRole::Amount)
            continue;
        const amounts::Money amount = widgets::strictAmount(valueAt(kind, values, field));
        if (amount < 0)
            return QStringLiteral("%1：金额不能为负数").arg(fieldName(field));
        if (amount % cent != 0)
            return QStringLiteral("%1：金额最多两位小数").arg(fieldName(field));
        if (amount >= printable)
            return QStringLiteral("%1：金额超出收据能打印的范围（最多 9999999999999.99）")
                .arg(fieldName(field));
        if (field.role == FieldRole::Fee)
            total += amount;
    }
    if (total >= printable)
        return QStringLiteral("%1：金额超出收据能打印的范围（最多 9999999999999.99）")
            .arg(fieldName(*kind.byRole(FieldRole::Total)));
    return {};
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

ReceiptValues storedValues(const ReceiptKind& kind, const QStringList& storedTexts) {
    ReceiptValues values;
    int column = 0;
    for (const ReceiptField& field : kind.fields)
        values << (field.isStored() ? storedTexts.value(column++) : QString());
    const ReceiptField& total = *kind.byRole(FieldRole::Total);
    const ReceiptField& capitals = *kind.byRole(FieldRole::Capitals);
    values[kind.indexOf(capitals)] = widgets::totalOf({values[kind.indexOf(total)]}).capitals;
    return values;
}

QString keysStatementBase(const ReceiptKind& kind) {
    return QStringLiteral("select id,%1,%2 from %3 where 1=1 ")
        .arg(QString::fromLatin1(kind.byRole(FieldRole::Total)->column),
             QString::fromLatin1(kind.byRole(FieldRole::Number)->column),
             QString::fromLatin1(kind.table));
}

QString dayRangeClause(const ReceiptKind& kind, const QDate& from, const QDate& to) {
    return QStringLiteral(" and %1 between '%2' and '%3' ")
        .arg(QString::fromLatin1(kind.dayColumn), from.toString(storedDatePattern),
             to.toString(storedDatePattern));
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
