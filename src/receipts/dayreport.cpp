#include "receipts/dayreport.h"

#include "receipts/numbergaps.h"
#include "receipts/receiptrecord.h"
#include "store/cursor.h"
#include "store/receiptconnection.h"
#include "store/rowstore.h"
#include "store/storedvalues.h"
#include "store/storeerror.h"

#include <QDateTime>
#include <optional>

namespace receipts {

namespace {

// How many rows are kept at a time while adding up.
constexpr qint64 batchRows = 4096;

amounts::Money add(amounts::Money a, amounts::Money b) {
    return amounts::AddAmounts(a, b);
}

// The columns read of each receipt: the number, every amount, the day groups, the paid and
// deposit columns and the refunded receipt's id.
QStringList dayColumns(const ReceiptKind& kind, const std::vector<const ReceiptField*>& amounts,
                       const std::vector<const ReceiptField*>& groups) {
    QStringList columns{QStringLiteral("t.") +
                        QLatin1String(kind.byRole(FieldRole::Number)->column)};
    for (const ReceiptField* field : amounts)
        columns << QStringLiteral("t.") + QLatin1String(field->column);
    for (const ReceiptField* field : groups)
        columns << QStringLiteral("t.") + QLatin1String(field->column);
    columns << QStringLiteral("t.") + QLatin1String(kind.paidColumn)
            << (kind.depositColumn ? QStringLiteral("t.") + QLatin1String(kind.depositColumn)
                                   : QStringLiteral("0"))
            << QStringLiteral("t.yid");
    return columns;
}

// The receipts printed in the range. A range of more than a month reads the whole table in
// one pass rather than through the day's index on SQLite, whose planner, without statistics,
// would look up every receipt of a year one by one (the server weighs this itself).
QString printedStatement(const ReceiptKind& kind, const QStringList& columns, const QDate& from,
                         const QDate& to, store::Dialect dialect) {
    const bool scan = dialect == store::Dialect::Sqlite && from.daysTo(to) > 31;
    const QString& pattern = store::storedDatePattern;
    return QStringLiteral("select %1 from %2 t where %3%4 between '%5' and '%6'")
        .arg(columns.join(QLatin1Char(',')), QLatin1String(kind.table),
             scan ? QStringLiteral("+") : QString(), kind.countedDay(QStringLiteral("t.")),
             from.toString(pattern), to.toString(pattern));
}

// The receipts voided in the range, whenever they were printed.
QString voidedStatement(const ReceiptKind& kind, const QStringList& columns, const QString& from,
                        const QString& to) {
    return QStringLiteral("select %1 from tvoid v join %2 t on t.id=v.receipt where v.itype=%3 "
                          "and substr(v.voided,1,10) between '%4' and '%5'")
        .arg(columns.join(QLatin1Char(',')), QLatin1String(kind.table))
        .arg(kind.itype)
        .arg(from, to);
}

void addToGroup(QList<std::pair<QString, amounts::Money>>& totals, const QString& key,
                amounts::Money amount) {
    auto it = std::find_if(totals.begin(), totals.end(),
                           [&key](const auto& entry) { return entry.first == key; });
    if (it == totals.end())
        totals.append({key, amount});
    else
        it->second = add(it->second, amount);
}

KindDay addUp(store::ReceiptConnection& connection, const ReceiptKind& kind, const QDate& from,
              const QDate& to) {
    KindDay day;
    day.kind = &kind;
    std::vector<const ReceiptField*> amounts;
    for (const ReceiptField& field : kind.fields)
        if (field.isAmount())
            amounts.push_back(&field);
    std::vector<const ReceiptField*> groups;
    for (const char* control : kind.dayGroups)
        groups.push_back(kind.byControl(QString::fromLatin1(control)));
    for (const ReceiptField* field : amounts)
        day.sums.emplace_back(field, 0);
    for (const ReceiptField* field : groups)
        day.groups.emplace_back(field, QList<std::pair<QString, amounts::Money>>());
    const qsizetype totalAt =
        std::find(amounts.begin(), amounts.end(), kind.byRole(FieldRole::Total)) - amounts.begin();
    const QStringList columns = dayColumns(kind, amounts, groups);
    const int columnCount = int(columns.size());
    const int paidAt = int(1 + amounts.size() + groups.size());
    const QString& pattern = store::storedDatePattern;
    const QString first = from.toString(pattern), last = to.toString(pattern);

    // Each receipt printed adds its amounts, each void made takes its receipt's away again.
    NumberRange range;
    for (const bool voids : {false, true}) {
        auto cursor =
            store::Cursor::open(connection.database(),
                                connection.sql(voids ? voidedStatement(kind, columns, first, last)
                                                     : printedStatement(kind, columns, from, to,
                                                                        connection.dialect())));
        const int sign = voids ? -1 : 1;
        store::RowStore rows;
        rows.reset(columnCount);
        while (cursor->next(rows)) {
            const qint64 r = rows.rowCount() - 1;
            const auto money = [&rows, r](int column) { return rows.money(r, column); };
            const amounts::Money total = money(int(1 + totalAt));
            if (voids) {
                ++day.voided;
                day.voidTotal = add(day.voidTotal, total);
            } else {
                ++day.receipts;
                range.take(rows.text(r, 0));
                if (!rows.text(r, columnCount - 1).isEmpty()) {
                    ++day.refunds;
                    day.refundTotal = add(day.refundTotal, total);
                }
            }
            for (std::size_t a = 0; a < amounts.size(); ++a)
                day.sums[a].second = add(day.sums[a].second, sign * money(int(1 + a)));
            const amounts::Money moved = add(money(paidAt), -money(paidAt + 1));
            day.moved = add(day.moved, sign * moved);
            for (std::size_t g = 0; g < groups.size(); ++g)
                addToGroup(day.groups[g].second, rows.text(r, int(1 + amounts.size() + g)),
                           sign * moved);
            if (rows.rowCount() >= batchRows)
                rows.reset(columnCount);
        }
    }
    day.total = day.sums[std::size_t(totalAt)].second;
    day.lowest = range.lowest();
    day.highest = range.highest();
    const NumberGaps gaps = range.gaps(connection, kind);
    day.gaps = gaps.listed;
    day.moreGaps = gaps.more;
    return day;
}

} // namespace

DayReport computeDayReport(store::ReceiptConnection& connection, const QDate& from, const QDate& to,
                           QString* error) {
    DayReport report;
    report.from = from;
    report.to = to;
    error->clear();
    if (!connection.open()) {
        *error = connection.lastError();
        return report;
    }
    try {
        for (const ReceiptKind* kind : receiptKinds()) {
            report.kinds.push_back(addUp(connection, *kind, from, to));
            report.grandTotal = add(report.grandTotal, report.kinds.back().total);
        }
    } catch (const std::exception& failure) {
        *error = QString::fromUtf8(failure.what());
        report.kinds.clear();
        report.grandTotal = 0;
    }
    return report;
}

QList<ReportLine> reportLines(const DayReport& report) {
    QList<ReportLine> lines;
    const QString& pattern = store::storedDatePattern;
    lines.append({QStringLiteral("日期"), report.from.toString(pattern) + QStringLiteral(" 至 ") +
                                              report.to.toString(pattern)});
    for (const KindDay& day : report.kinds) {
        const QString name = QString::fromUtf8(day.kind->name);
        lines.append({name + QStringLiteral("收据"), QString(), true});
        lines.append({QStringLiteral("收据张数"), QString::number(day.receipts)});
        lines.append({QStringLiteral("票号"),
                      day.receipts == 0 ? QStringLiteral("—")
                                        : day.lowest + QStringLiteral(" 至 ") + day.highest});
        if (!day.gaps.isEmpty())
            lines.append({QStringLiteral("跳号"), gapsText(day.gaps, day.moreGaps)});
        lines.append({QStringLiteral("作废张数"), QString::number(day.voided)});
        lines.append({QStringLiteral("作废金额"), store::moneyText(day.voidTotal), false, true});
        lines.append({QStringLiteral("退费张数"), QString::number(day.refunds)});
        lines.append({QStringLiteral("退费金额"), store::moneyText(day.refundTotal), false, true});
        for (const auto& [field, sum] : day.sums)
            lines.append({fieldName(*field), store::moneyText(sum), false, true});
        lines.append({QStringLiteral("实收金额"), store::moneyText(day.moved), false, true});
        for (const auto& [field, totals] : day.groups)
            for (const auto& [key, sum] : totals)
                lines.append({fieldName(*field) + QStringLiteral("：") +
                                  (key.isEmpty() ? QStringLiteral("（空）") : key),
                              store::moneyText(sum), false, true});
    }
    lines.append({QStringLiteral("总计"), QString(), true});
    for (const KindDay& day : report.kinds)
        lines.append({QString::fromUtf8(day.kind->name) + QStringLiteral("合计"),
                      store::moneyText(day.total), false, true});
    lines.append({QStringLiteral("总计"), store::moneyText(report.grandTotal), false, true});
    return lines;
}

printing::FilledObjects dayReportObjects() {
    return {{QStringLiteral("edtrjrange"), QStringLiteral("2016-07-06 至 2016-07-06")},
            {QStringLiteral("edtrjcaptions"), QStringLiteral("门诊收据\n收据张数\n合计")},
            {QStringLiteral("edtrjvalues"), QStringLiteral("\n3\n12.50")},
            {QStringLiteral("edtrjprinted"), QStringLiteral("打印时间：2016-07-06 18:00:00")}};
}

std::vector<std::pair<QString, QString>> dayReportFills(const DayReport& report,
                                                        const QDateTime& printed) {
    QStringList captions, values;
    const QList<ReportLine> lines = reportLines(report);
    for (qsizetype i = 1; i < lines.size(); ++i) { // the range has its own object
        captions << (lines[i].heading ? QStringLiteral("【%1】").arg(lines[i].caption)
                                      : QStringLiteral("　") + lines[i].caption);
        values << lines[i].value;
    }
    return {
        {QStringLiteral("edtrjrange"), lines.first().value},
        {QStringLiteral("edtrjcaptions"), captions.join(QLatin1Char('\n'))},
        {QStringLiteral("edtrjvalues"), values.join(QLatin1Char('\n'))},
        {QStringLiteral("edtrjprinted"),
         QStringLiteral("打印时间：") + printed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}};
}

} // namespace receipts
