#include "receipts/dayreport.h"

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

std::optional<qint64> numberValue(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The statement of a kind's day: the number, every amount, the day groups and whether the
// receipt is void, for the receipts filed under the days of the range.
QString dayStatement(const ReceiptKind& kind, const std::vector<const ReceiptField*>& amounts,
                     const std::vector<const ReceiptField*>& groups, const QDate& from,
                     const QDate& to) {
    QStringList columns{QStringLiteral("t.") +
                        QLatin1String(kind.byRole(FieldRole::Number)->column)};
    for (const ReceiptField* field : amounts)
        columns << QStringLiteral("t.") + QLatin1String(field->column);
    for (const ReceiptField* field : groups)
        columns << QStringLiteral("t.") + QLatin1String(field->column);
    columns << QStringLiteral("case when v.receipt is null then 0 else 1 end");
    const QString& pattern = store::storedDatePattern;
    return QStringLiteral("select %1 from %2 t left join tvoid v on v.itype=%3 and v.receipt=t.id "
                          "where t.%4 between '%5' and '%6'")
        .arg(columns.join(QLatin1Char(',')), QLatin1String(kind.table))
        .arg(kind.itype)
        .arg(QLatin1String(kind.dayColumn), from.toString(pattern), to.toString(pattern));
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

    auto cursor = store::Cursor::open(
        connection.database(), connection.sql(dayStatement(kind, amounts, groups, from, to)));
    const int columnCount = int(cursor->columns().size());
    const int voidColumn = columnCount - 1;
    std::optional<qint64> lowest, highest;
    store::RowStore rows;
    rows.reset(columnCount);
    while (cursor->next(rows)) {
        const qint64 r = rows.rowCount() - 1;
        ++day.receipts;
        const QString number = rows.text(r, 0);
        if (const std::optional<qint64> value = numberValue(number)) {
            if (!lowest || *value < *lowest) {
                lowest = value;
                day.lowest = number;
            }
            if (!highest || *value > *highest) {
                highest = value;
                day.highest = number;
            }
        }
        const amounts::Money total =
            amounts::ParseAmount(rows.text(r, int(1 + totalAt)).toStdString());
        if (rows.text(r, voidColumn).toInt() != 0) {
            ++day.voided;
            day.voidTotal = add(day.voidTotal, total);
        } else {
            for (std::size_t a = 0; a < amounts.size(); ++a)
                day.sums[a].second =
                    add(day.sums[a].second,
                        amounts::ParseAmount(rows.text(r, int(1 + a)).toStdString()));
            for (std::size_t g = 0; g < groups.size(); ++g) {
                const QString key = rows.text(r, int(1 + amounts.size() + g));
                auto& totals = day.groups[g].second;
                auto it = std::find_if(totals.begin(), totals.end(),
                                       [&key](const auto& entry) { return entry.first == key; });
                if (it == totals.end())
                    totals.append({key, total});
                else
                    it->second = add(it->second, total);
            }
        }
        if (rows.rowCount() >= batchRows)
            rows.reset(columnCount);
    }
    day.total = day.sums[std::size_t(totalAt)].second;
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
        lines.append({QStringLiteral("作废张数"), QString::number(day.voided)});
        lines.append({QStringLiteral("作废金额"), store::moneyText(day.voidTotal), false, true});
        for (const auto& [field, sum] : day.sums)
            lines.append({fieldName(*field), store::moneyText(sum), false, true});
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
