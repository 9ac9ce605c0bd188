#include "receipts/receiptrecord.h"

#include "amounts/money.h"
#include "store/daysummary.h"
#include "store/literals.h"
#include "store/numbering.h"
#include "store/storedvalues.h"
#include "widgets/amounttext.h"
#include "widgets/datepicker.h"

#include <QDate>

namespace receipts {

namespace {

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
            row.values << value.trimmed().toLongLong();
        else
            row.values << value;
    }
    return row;
}

namespace {

// The first typed text that cannot be stored as it is, as the message that names its field.
QString textRefusal(const ReceiptKind& kind, const ReceiptValues& values) {
    for (const ReceiptField& field : kind.fields)
        if (field.role == FieldRole::Text && !store::isStorableText(valueAt(kind, values, field)))
            return QStringLiteral("%1含有无法保存的字符").arg(fieldName(field));
    return {};
}

// The first value stored as a number that is no plain number literal (the days a whole
// number), as its refusal.
QString literalRefusal(const ReceiptKind& kind, const ReceiptValues& values) {
    for (const ReceiptField& field : kind.fields) {
        if (!field.isStored() || !field.isBare())
            continue;
        const bool days = field.role == FieldRole::Days;
        if (!store::isPlainNumberLiteral(valueAt(kind, values, field), days))
            return days ? QStringLiteral("%1：应为整数").arg(fieldName(field))
                        : QStringLiteral("保存数据失败");
    }
    return {};
}

// The conversions the print and the counter need: the number, every amount, the total. The
// conversion's own text when one fails.
QString conversionRefusal(const ReceiptKind& kind, const ReceiptValues& values) {
    try {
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
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// The first amount the receipt cannot store as it prints it. Runs after the conversions.
QString amountRefusal(const ReceiptKind& kind, const ReceiptValues& values) {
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
        if (amount >= amounts::printableLimit)
            return amountLimitRefusal(field);
        if (field.role == FieldRole::Fee)
            total += amount;
    }
    if (total >= amounts::printableLimit)
        return amountLimitRefusal(*kind.byRole(FieldRole::Total));
    return {};
}

} // namespace

QString amountLimitRefusal(const ReceiptField& field) {
    return QStringLiteral("%1：金额超出收据能打印的范围（最多 %2）")
        .arg(fieldName(field), store::moneyText(amounts::printableLimit - 100));
}

std::optional<SaveRefusal> saveRefusal(const ReceiptKind& kind, const ReceiptValues& values) {
    if (QString text = textRefusal(kind, values); !text.isEmpty())
        return SaveRefusal{text};
    if (QString text = literalRefusal(kind, values); !text.isEmpty())
        return SaveRefusal{text};
    if (QString text = conversionRefusal(kind, values); !text.isEmpty())
        return SaveRefusal{text, true};
    if (QString text = amountRefusal(kind, values); !text.isEmpty())
        return SaveRefusal{text};
    return std::nullopt;
}

std::vector<Fill> templateFills(const ReceiptKind& kind, const ReceiptValues& values) {
    std::vector<Fill> fills;
    for (const ReceiptField& field : kind.fields) {
        if (!field.templateObject)
            continue;
        const QString& value = valueAt(kind, values, field);
        QString text = value;
        if (field.role == FieldRole::Date)
            text = QDate::fromString(value, store::storedDatePattern)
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
    return QStringLiteral("select id from %1 where 1=1 ").arg(QString::fromLatin1(kind.table));
}

QString totalsStatement(const ReceiptKind& kind, const QString& filtersPart,
                        store::Dialect dialect) {
    // Every row of the filter in one pass, less the void ones found through the few voids:
    // a per-row test of voidness would cost the whole scan several times over. The server
    // sums its exact decimals as they are; SQLite sums each amount rounded to whole fen (its
    // binary reals hold no fen exactly; whole numbers they hold exactly up to 2^53).
    const QString total = QString::fromLatin1(kind.byRole(FieldRole::Total)->column);
    // Every receipt of the kind: the day summaries hold the same figures, a row per day
    // instead of a row per receipt (the totals of all receipts less the voided ones'; each
    // void's receipt is counted once).
    if (filtersPart.trimmed().isEmpty())
        return QStringLiteral("select cast(coalesce(sum(receipts),0)-coalesce(sum(voided),0) as "
                              "bigint),cast(coalesce(sum(%1),0) as bigint),cast(coalesce(sum("
                              "voided),0) as bigint),cast(coalesce(sum(voidsum),0) as bigint) "
                              "from %2")
            .arg(total, store::daySummaryTable(kind));
    const QString fen = dialect == store::Dialect::Postgres
                            ? QStringLiteral("coalesce(sum(%1),0)*100").arg(total)
                            : QStringLiteral("coalesce(sum(round(%1*100)),0)").arg(total);
    const QString part =
        QStringLiteral("select count(*) n,cast(%1 as bigint) f from %2 where %3 %4");
    const QString table = QString::fromLatin1(kind.table);
    return QStringLiteral("select a.n-b.n,a.f-b.f,b.n,b.f from (%1) a,(%2) b")
        .arg(part.arg(fen, table, QStringLiteral("1=1"), filtersPart),
             part.arg(
                 fen, table,
                 QStringLiteral("id in (select receipt from tvoid where itype=%1)").arg(kind.itype),
                 filtersPart));
}

QString dayRangeClause(const ReceiptKind& kind, const QDate& from, const QDate& to) {
    return QStringLiteral(" and %1 between '%2' and '%3' ")
        .arg(QString::fromLatin1(kind.dayColumn), from.toString(store::storedDatePattern),
             to.toString(store::storedDatePattern));
}

static QString searchColumns(const ReceiptKind& kind) {
    QStringList columns;
    for (const ReceiptField& field : kind.fields)
        if (field.searchColumn)
            columns << QString::fromUtf8(field.searchColumn);
    for (const store::StampColumn& stamp : kind.stamps)
        columns << QString::fromUtf8(stamp.searchColumn);
    return columns.join(QLatin1Char(','));
}

QString searchStatementBase(const ReceiptKind& kind) {
    return QStringLiteral("select %1 from %2 where 1=1 ")
        .arg(searchColumns(kind), QString::fromLatin1(kind.table));
}

QString rowsOfKeysStatement(const ReceiptKind& kind) {
    // Built by concatenation: the columns' date patterns hold '%' signs of their own.
    return QStringLiteral("select ") + searchColumns(kind) + QStringLiteral(",id from ") +
           QString::fromLatin1(kind.table) + QStringLiteral(" where id in (%1) order by id desc");
}

} // namespace receipts
