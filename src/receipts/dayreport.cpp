/*
 * Builds the cashier's day report from the per-day summary tables and turns it into display lines
 * and template fills. computeDayReport opens the connection and calls addUp for each receipt kind.
 * addUp runs one aggregate query over the summary rows in the date range and one grouped query per
 * day group. It then looks up the lowest and highest numbers and the gaps between them.
 * reportLines flattens the result into captioned lines in a fixed order, and dayReportFills packs
 * those lines into the template's objects.
 */
#include "receipts/dayreport.h"

#include "receipts/numbergaps.h"
#include "receipts/receiptrecord.h"
#include "store/boundstatement.h"
#include "store/daysummary.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/storedvalues.h"
#include "store/storeerror.h"

#include <QDateTime>
#include <QSqlQuery>

namespace receipts {

namespace {

amounts::Money add(amounts::Money a, amounts::Money b) {
    return amounts::AddAmounts(a, b);
}

// A sum of whole fen the summary holds, as money.
amounts::Money fenAmount(const QVariant& fen) {
    // Summaries hold whole fen; multiplying by unitsPerYuan/100 turns them into Money's unit, and
    // a null reads as 0 through toLongLong.
    return amounts::Money(fen.toLongLong()) * (amounts::unitsPerYuan / 100);
}

// coalesce turns the null sum of an empty range into 0, and the cast makes the sum a bigint.
QString sumOf(const QString& figure) {
    return QStringLiteral("coalesce(cast(sum(%1) as bigint),0)").arg(figure);
}

// A receipt number as a receipt holding it writes it ("0000000042", or an older store's "42"),
// found through the numbers' index.
QString numberText(store::ReceiptConnection& connection, const ReceiptKind& kind, qint64 number) {
    // When several receipts hold the number the lowest id wins; when none does, the number falls
    // back to padReceiptNumber's form.
    QSqlQuery held = store::runBound(
        connection,
        QStringLiteral("select num from %1 where cast(num as integer)=? order by id limit 1")
            .arg(QLatin1String(kind.table)),
        {number});
    return held.next() ? held.value(0).toString()
                       : store::padReceiptNumber(QString::number(number));
}

// The range's figures of a kind from its day summary: a row per day, cashier and group rather
// than a receipt, so any range reads as fast as its number of days.
KindDay addUp(store::ReceiptConnection& connection, const ReceiptKind& kind, const QDate& from,
              const QDate& to) {
    KindDay day;
    day.kind = &kind;
    const QString table = store::daySummaryTable(kind);
    const QString& pattern = store::storedDatePattern;
    const QVariantList range{from.toString(pattern), to.toString(pattern)};
    const QStringList amountColumns = store::daySummaryAmounts(kind);

    // The first eight figures sit at fixed result positions 0 to 7; the kind's amount columns
    // follow from position 8 in daySummaryAmounts' order.
    QStringList figures{sumOf(QStringLiteral("receipts")), sumOf(QStringLiteral("refunds")),
                        sumOf(QStringLiteral("voided")),   QStringLiteral("min(lowest)"),
                        QStringLiteral("max(highest)"),    sumOf(QStringLiteral("refundsum")),
                        sumOf(QStringLiteral("voidsum")),  sumOf(QStringLiteral("moved"))};
    for (const QString& column : amountColumns)
        figures << sumOf(column);
    QSqlQuery sums = store::runBound(connection,
                                     QStringLiteral("select %1 from %2 where day between ? and ?")
                                         .arg(figures.join(QLatin1Char(',')), table),
                                     range);
    // An aggregate without group by returns one row even for an empty range, so a missing row
    // means the read failed.
    if (!sums.next())
        throw store::StoreError(QStringLiteral("%1 无法读取").arg(table));
    day.receipts = sums.value(0).toLongLong();
    day.refunds = sums.value(1).toLongLong();
    day.voided = sums.value(2).toLongLong();
    // min and max are null when no summary row falls in the range; the number range and gaps are
    // then left empty.
    const QVariant lowest = sums.value(3), highest = sums.value(4);
    day.refundTotal = fenAmount(sums.value(5));
    day.voidTotal = fenAmount(sums.value(6));
    day.moved = fenAmount(sums.value(7));
    for (const ReceiptField& field : kind.fields) {
        if (!field.isAmount())
            continue;
        // An amount field without a summary column sums to 0 instead of failing; a field at index
        // 2 of amountColumns is read from result column 10.
        const qsizetype at = amountColumns.indexOf(QLatin1String(field.column));
        day.sums.emplace_back(&field, at < 0 ? 0 : fenAmount(sums.value(int(8 + at))));
        // total is the sum of the field whose role is Total, and stays 0 for a kind without one.
        if (field.role == FieldRole::Total)
            day.total = day.sums.back().second;
    }

    for (const char* control : kind.dayGroups) {
        const ReceiptField* field = kind.byControl(QString::fromLatin1(control));
        const QString column = QLatin1String(field->column);
        // Groups are ordered by the first day their text appears, then by the text, so the order
        // is stable for a given range.
        QSqlQuery groups = store::runBound(
            connection,
            QStringLiteral("select %1,%2 from %3 where day between ? and ? group by %1 order by "
                           "min(day),%1")
                .arg(column, sumOf(QStringLiteral("moved")), table),
            range);
        QList<std::pair<QString, amounts::Money>> totals;
        while (groups.next())
            totals.append({groups.value(0).toString(), fenAmount(groups.value(1))});
        day.groups.emplace_back(field, totals);
    }

    if (!lowest.isNull() && !highest.isNull()) {
        day.lowest = numberText(connection, kind, lowest.toLongLong());
        day.highest = numberText(connection, kind, highest.toLongLong());
        const NumberGaps gaps =
            numberGaps(connection, kind, lowest.toLongLong(), highest.toLongLong());
        day.gaps = gaps.listed;
        day.moreGaps = gaps.more;
    }
    return day;
}

} // namespace

DayReport computeDayReport(store::ReceiptConnection& connection, const QDate& from, const QDate& to,
                           QString* error) {
    DayReport report;
    report.from = from;
    report.to = to;
    // Cleared first so that an empty text after the call means success.
    error->clear();
    if (!connection.open()) {
        *error = connection.lastError();
        return report;
    }
    try {
        for (const ReceiptKind* kind : receiptKinds()) {
            report.kinds.push_back(addUp(connection, *kind, from, to));
            // The grand total adds each kind's Total-field sum, not the money moved.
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
    // The range is always the first line; dayReportFills depends on that position.
    lines.append({QStringLiteral("日期"), report.from.toString(pattern) + QStringLiteral(" 至 ") +
                                              report.to.toString(pattern)});
    for (const KindDay& day : report.kinds) {
        const QString name = QString::fromUtf8(day.kind->name);
        lines.append({name + QStringLiteral("收据"), QString(), true});
        lines.append({QStringLiteral("收据张数"), QString::number(day.receipts)});
        // With no receipts the number range shows a dash rather than two empty numbers.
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
    // The closing section repeats each kind's total, then the grand total.
    lines.append({QStringLiteral("总计"), QString(), true});
    for (const KindDay& day : report.kinds)
        lines.append({QString::fromUtf8(day.kind->name) + QStringLiteral("合计"),
                      store::moneyText(day.total), false, true});
    lines.append({QStringLiteral("总计"), store::moneyText(report.grandTotal), false, true});
    return lines;
}

// Every object the template must hold, with sample text shaped like the real fills: captions and
// values as parallel newline-separated columns.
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
        // Headings are bracketed and other captions indented by an ideographic space; each value
        // takes the same line index as its caption (empty for headings), so the columns line up.
        captions << (lines[i].heading ? QStringLiteral("【%1】").arg(lines[i].caption)
                                      : QStringLiteral("　") + lines[i].caption);
        values << lines[i].value;
    }
    // lines.first() always exists, because reportLines always starts with the range line.
    return {
        {QStringLiteral("edtrjrange"), lines.first().value},
        {QStringLiteral("edtrjcaptions"), captions.join(QLatin1Char('\n'))},
        {QStringLiteral("edtrjvalues"), values.join(QLatin1Char('\n'))},
        {QStringLiteral("edtrjprinted"),
         QStringLiteral("打印时间：") + printed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}};
}

} // namespace receipts
