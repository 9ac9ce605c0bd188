#include "store/summarycheck.h"

#include "store/boundstatement.h"
#include "store/chaincheck.h"
#include "store/daysummary.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/storedvalues.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

namespace store {

namespace {

// How many differing rows of one kind are named; the rest are counted.
constexpr int namedRows = 20;

using Rows = QMap<QStringList, QVariantList>; // key columns → figures

Rows readRows(ReceiptConnection& connection, const QString& statement, int keys) {
    Rows rows;
    QSqlQuery query = runBound(connection, statement, {});
    const int columns = query.record().count();
    while (query.next()) {
        QStringList key;
        for (int c = 0; c < keys; ++c)
            key << query.value(c).toString();
        QVariantList figures;
        for (int c = keys; c < columns; ++c)
            figures << query.value(c);
        rows.insert(key, figures);
    }
    return rows;
}

// How a figure is named in a fault, and whether it is money in fen.
std::pair<QString, bool> figureName(const ReceiptKind& kind, const QString& figure) {
    static const QMap<QString, std::pair<QString, bool>> names{
        {QStringLiteral("receipts"), {QStringLiteral("收据张数"), false}},
        {QStringLiteral("refunds"), {QStringLiteral("退费张数"), false}},
        {QStringLiteral("voided"), {QStringLiteral("作废张数"), false}},
        {QStringLiteral("lowest"), {QStringLiteral("最小票号"), false}},
        {QStringLiteral("highest"), {QStringLiteral("最大票号"), false}},
        {QStringLiteral("refundsum"), {QStringLiteral("退费金额"), true}},
        {QStringLiteral("voidsum"), {QStringLiteral("作废金额"), true}},
        {QStringLiteral("moved"), {QStringLiteral("实收金额"), true}}};
    if (names.contains(figure))
        return names.value(figure);
    const ReceiptField* field = kind.byColumn(figure);
    return {field && field->gridTitle ? QString::fromUtf8(field->gridTitle) : figure, true};
}

QString figureText(const QVariant& value, bool money) {
    if (value.isNull())
        return QStringLiteral("空");
    return money ? moneyText(amounts::Money(value.toLongLong()) * (amounts::unitsPerYuan / 100))
                 : value.toString();
}

// "2026-12-13（001，现金）": the day and the rest of the key, an empty part as "空".
QString keyText(const QStringList& key) {
    QStringList rest;
    for (qsizetype i = 1; i < key.size(); ++i)
        rest << (key[i].isEmpty() ? QStringLiteral("空") : key[i]);
    return key.value(0) + QStringLiteral("（") + rest.join(QStringLiteral("，")) +
           QStringLiteral("）");
}

bool sameFigure(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toLongLong() == b.toLongLong();
}

void checkKind(ReceiptConnection& connection, const ReceiptKind& kind, Verification& out) {
    const int keys = int(daySummaryKeys(kind).size());
    const QStringList figures = daySummaryFigures(kind);
    const Rows recounted =
        readRows(connection, daySummaryRecount(kind, connection.dialect()), keys);
    const Rows stored = readRows(connection, daySummaryStored(kind), keys);
    const QString name = QString::fromUtf8(kind.name) + QStringLiteral("日汇总");
    QStringList faults;
    for (auto it = recounted.begin(); it != recounted.end(); ++it) {
        const auto found = stored.find(it.key());
        if (found == stored.end()) {
            faults << QStringLiteral("%1缺少 %2的一行").arg(name, keyText(it.key()));
            continue;
        }
        for (qsizetype f = 0; f < figures.size(); ++f) {
            if (sameFigure(found.value().value(f), it.value().value(f)))
                continue;
            const auto [caption, money] = figureName(kind, figures[f]);
            faults << QStringLiteral("%1 %2的%3与收据不符：记为 %4，收据算得 %5")
                          .arg(name, keyText(it.key()), caption,
                               figureText(found.value().value(f), money),
                               figureText(it.value().value(f), money));
            break;
        }
    }
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (!recounted.contains(it.key()))
            faults << QStringLiteral("%1多出 %2，没有收据与之对应").arg(name, keyText(it.key()));
    for (qsizetype i = 0; i < faults.size() && i < namedRows; ++i)
        out.faults << faults[i];
    if (faults.size() > namedRows)
        out.faults
            << QStringLiteral("%1另有 %2 行与收据不符").arg(name).arg(faults.size() - namedRows);

    const Rows runs = readRows(connection, numberSpansRecount(kind, connection.dialect()), 3);
    const Rows storedRuns = readRows(connection, numberSpansStored(kind), 3);
    if (runs.keys() != storedRuns.keys())
        out.faults << QStringLiteral("%1收据的票号区间与收据不符（%2 段，收据算得 %3 段）")
                          .arg(QString::fromUtf8(kind.name))
                          .arg(storedRuns.size())
                          .arg(runs.size());
}

} // namespace

void checkDaySummaries(ReceiptConnection& connection, Verification& out) {
    for (const ReceiptKind* kind : receiptKinds())
        checkKind(connection, *kind, out);
}

} // namespace store
