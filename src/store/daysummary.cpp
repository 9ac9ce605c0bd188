/*
 * Builds the SQL text that keeps, for each receipt kind, a table of per-day totals, and one shared
 * table of runs of consecutive receipt numbers per itype, in SQLite or Postgres. Row triggers on
 * each receipt table and on tvoid keep both current: a row leaving subtracts its contribution, a
 * row arriving adds it, and an update does both. daySummaryLayout creates the tables, then, like
 * daySummaryResume, refills them from the data and creates the triggers. daySummarySuspend drops
 * the triggers, and aroundDaySummaries puts bulk statements between suspend and resume so they end
 * with a full recount. The Recount and Stored queries give computed and kept rows in the same
 * columns and order, so the two can be compared row by row.
 */
#include "store/daysummary.h"

#include "store/receiptkinds.h"

namespace store {

namespace {

// The figures before the amounts, in the summary's order.
const QStringList countFigures{QStringLiteral("receipts"), QStringLiteral("refunds"),
                               QStringLiteral("voided")};
// lowest and highest are the only figures that may be null. They are combined by minimum and
// maximum, never added.
const QStringList rangeFigures{QStringLiteral("lowest"), QStringLiteral("highest")};
const QStringList moneyFigures{QStringLiteral("refundsum"), QStringLiteral("voidsum"),
                               QStringLiteral("moved")};

// The columns of the kind's day groups, found through their control names in dayGroups order. They
// follow day and sky in every summary key.
QStringList groupColumns(const ReceiptKind& kind) {
    QStringList columns;
    for (const char* control : kind.dayGroups)
        columns << QLatin1String(kind.byControl(QLatin1String(control))->column);
    return columns;
}

QString totalColumn(const ReceiptKind& kind) {
    return QLatin1String(kind.byRole(FieldRole::Total)->column);
}

// A receipt number as a number: null for a text that is no number, so it neither counts in a
// range nor makes a run (the server's cashier_number reads the same).
QString numberOf(const QString& text, Dialect dialect) {
    // Only a trimmed text of 1 to 18 digits becomes a number, so the cast always fits a 64-bit
    // integer. " 007 " gives 7, while "12a", "-3" and the empty text give null. The glob matches
    // any text holding a non-digit, so "not glob" leaves digits only.
    if (dialect == Dialect::Postgres)
        return QStringLiteral("cashier_number(%1)").arg(text);
    return QStringLiteral("(case when length(trim(%1)) between 1 and 18 and trim(%1) not glob "
                          "'*[^0-9]*' then cast(trim(%1) as integer) end)")
        .arg(text);
}

// The expression the kind's number index holds, to look a number up through it.
QString indexedNumber(Dialect dialect, const QString& alias = {}) {
    // On SQLite this is the plain cast, which also turns "12a" into 12. The lookup in next below
    // therefore adds a numberOf test.
    return (dialect == Dialect::Postgres ? QStringLiteral("cashier_number(%1num)")
                                         : QStringLiteral("cast(%1num as integer)"))
        .arg(alias);
}

// An amount in whole fen.
QString fen(const QString& amount) {
    // Whole fen keep every sum an exact integer. A null amount counts as 0, and 12.34 gives 1234.
    return QStringLiteral("cast(round(coalesce(%1,0)*100) as bigint)").arg(amount);
}

QString negated(const QString& expression, int sign) {
    return sign > 0 ? expression : QStringLiteral("-(%1)").arg(expression);
}

// Paid minus deposit when the kind has a deposit column: paid 100 with a deposit of 30 gives
// 10000-3000, that is 7000 fen.
QString movedFen(const ReceiptKind& kind, const QString& r) {
    QString moved = fen(r + QLatin1String(kind.paidColumn));
    if (kind.depositColumn)
        moved += QLatin1Char('-') + fen(r + QLatin1String(kind.depositColumn));
    return QStringLiteral("(%1)").arg(moved);
}

// The key of a receipt row `r` ("new.", "old.", "r."), filed on `day`.
QStringList keyValues(const ReceiptKind& kind, const QString& day, const QString& r) {
    // Nulls become empty text to fit the "text not null" key columns, so receipts with equal keys
    // meet in one row.
    QStringList values{day, QStringLiteral("coalesce(%1sky,'')").arg(r)};
    for (const QString& group : groupColumns(kind))
        values << QStringLiteral("coalesce(%1%2,'')").arg(r, group);
    return values;
}

QString receiptDay(const ReceiptKind& kind, const QString& r) {
    return QStringLiteral("coalesce(%1,'')").arg(kind.countedDay(r));
}

QString voidDay(const QString& v) {
    // A void is filed on its own day, the first 10 characters of voided, not on its receipt's day.
    return QStringLiteral("coalesce(substr(%1voided,1,10),'')").arg(v);
}

// What a receipt `r` adds to its day's row (sign 1), or takes away (-1).
QStringList receiptValues(const ReceiptKind& kind, const QString& r, int sign, Dialect dialect) {
    // Values follow columnList: key, receipts, refunds, voided, lowest, highest, refundsum,
    // voidsum, moved, then the amounts. A receipt with a yid counts as a refund and adds its total
    // to refundsum. On removal lowest and highest are null, which the upsert leaves as they are,
    // since a minimum cannot be subtracted; receiptStatements repairs them afterwards.
    const QString one = sign > 0 ? QStringLiteral("1") : QStringLiteral("-1");
    const QString number =
        sign > 0 ? numberOf(r + QStringLiteral("num"), dialect) : QStringLiteral("null");
    QStringList values = keyValues(kind, receiptDay(kind, r), r);
    values << one << QStringLiteral("case when %1yid is null then 0 else %2 end").arg(r, one)
           << QStringLiteral("0") << number << number
           << QStringLiteral("case when %1yid is null then 0 else %2 end")
                  .arg(r, negated(fen(r + totalColumn(kind)), sign))
           << QStringLiteral("0") << negated(movedFen(kind, r), sign);
    for (const QString& amount : daySummaryAmounts(kind))
        values << negated(fen(r + amount), sign);
    return values;
}

// What a void `v` of the receipt `r` adds to the row of the day it was made (sign 1): its
// receipt's amounts taken away again.
QStringList voidValues(const ReceiptKind& kind, const QString& v, const QString& r, int sign) {
    // The row is the void's day under its receipt's key. voided gets ±1 and voidsum the total,
    // while moved and every amount take the opposite sign. So a void with sign 1 takes its
    // receipt's money back out on the day of the void.
    QStringList values = keyValues(kind, voidDay(v), r);
    values << QStringLiteral("0") << QStringLiteral("0")
           << (sign > 0 ? QStringLiteral("1") : QStringLiteral("-1")) << QStringLiteral("null")
           << QStringLiteral("null") << QStringLiteral("0")
           << negated(fen(r + totalColumn(kind)), sign) << negated(movedFen(kind, r), -sign);
    for (const QString& amount : daySummaryAmounts(kind))
        values << negated(fen(r + amount), -sign);
    return values;
}

QString columnList(const ReceiptKind& kind) {
    return (daySummaryKeys(kind) + daySummaryFigures(kind)).join(QLatin1Char(','));
}

// Adds a row's values to the row of its key, or makes that row.
QString upsert(const ReceiptKind& kind) {
    const QString table = daySummaryTable(kind);
    QStringList sets;
    for (const QString& figure : countFigures + moneyFigures + daySummaryAmounts(kind))
        sets << QStringLiteral("%1=%2.%1+excluded.%1").arg(figure, table);
    // Keeps the smaller or larger of the two, and a null on either side leaves the other. Stored 5
    // with incoming 3 gives lowest 3; an incoming null keeps 5.
    sets << QStringLiteral("lowest=case when excluded.lowest is null then %1.lowest when "
                           "%1.lowest is null or excluded.lowest<%1.lowest then excluded.lowest "
                           "else %1.lowest end")
                .arg(table)
         << QStringLiteral("highest=case when excluded.highest is null then %1.highest when "
                           "%1.highest is null or excluded.highest>%1.highest then "
                           "excluded.highest else %1.highest end")
                .arg(table);
    // The conflict target is the table's primary key, and "excluded" names the row that failed to
    // insert in both SQLite and Postgres.
    return QStringLiteral(" on conflict(%1) do update set %2")
        .arg(daySummaryKeys(kind).join(QLatin1Char(',')), sets.join(QLatin1Char(',')));
}

QString keyMatch(const ReceiptKind& kind, const QString& table, const QString& r) {
    // Matches a summary row's sky and groups to a receipt's with the same null-to-empty mapping as
    // keyValues. The day is matched separately by the callers.
    QStringList match{QStringLiteral("%1.sky=coalesce(%2sky,'')").arg(table, r)};
    for (const QString& group : groupColumns(kind))
        match << QStringLiteral("%1.%2=coalesce(%3%2,'')").arg(table, group, r);
    return match.join(QStringLiteral(" and "));
}

// The statements that add a receipt row `r` (sign 1) or take it away (-1), with the voids
// made of it.
QStringList receiptStatements(const ReceiptKind& kind, const QString& r, int sign,
                              Dialect dialect) {
    const QString table = daySummaryTable(kind);
    // The second insert carries each void of this receipt along. A void's row takes the receipt's
    // key and amounts, so those rows must move whenever the receipt is added or taken away.
    QStringList statements{
        QStringLiteral("insert into %1(%2) values(%3)%4")
            .arg(table, columnList(kind),
                 receiptValues(kind, r, sign, dialect).join(QLatin1Char(',')), upsert(kind)),
        QStringLiteral("insert into %1(%2) select %3 from tvoid v where v.itype=%4 and "
                       "v.receipt=%5id%6")
            .arg(table, columnList(kind),
                 voidValues(kind, QStringLiteral("v."), r, sign).join(QLatin1Char(',')))
            .arg(kind.itype)
            .arg(r, upsert(kind))};
    // Adding ends here. A removal must also delete rows that became empty and repair lowest and
    // highest.
    if (sign > 0)
        return statements;
    const QString number = numberOf(r + QStringLiteral("num"), dialect);
    // A receipt of the same day and key, its day compared as a made value so that the lookup
    // walks the numbers' index from the number gone instead of the day's receipts.
    QStringList sameKey{
        QStringLiteral("(%1||'')=%2.day").arg(kind.countedDay(QStringLiteral("t.")), table),
        QStringLiteral("coalesce(t.sky,'')=%1.sky").arg(table)};
    for (const QString& group : groupColumns(kind))
        sameKey << QStringLiteral("coalesce(t.%1,'')=%2.%1").arg(group, table);
    const QString indexed = indexedNumber(dialect, QStringLiteral("t."));
    // Triggers run after the change, so the removed receipt is no longer in the table, while
    // another receipt with the same number still is and keeps the bound. Example: a day numbered
    // 3, 5 and 8 that loses 3 gets lowest 5, the smallest number of the same day and key at or
    // above 3.
    const auto next = [&](const char* comparison, const char* order) {
        return QStringLiteral("(select %1 from %2 t where %1%3%4 and %5 is not null and %6 order "
                              "by %1 %7 limit 1)")
            .arg(indexed, QLatin1String(kind.table), QLatin1String(comparison), number,
                 numberOf(QStringLiteral("t.num"), dialect), sameKey.join(QStringLiteral(" and ")),
                 QLatin1String(order));
    };
    const QString ofRow =
        QStringLiteral("day=%1 and %2").arg(receiptDay(kind, r), keyMatch(kind, table, r));
    // A row whose receipts and voided both reached 0 is deleted: first the receipt's own day row,
    // then each day row of its voids. A row left with voids but no receipts keeps no number range,
    // which the last update clears.
    statements
        << QStringLiteral("delete from %1 where receipts=0 and voided=0 and %2").arg(table, ofRow)
        << QStringLiteral("delete from %1 where receipts=0 and voided=0 and %2 and day in "
                          "(select %3 from tvoid v where v.itype=%4 and v.receipt=%5id)")
               .arg(table, keyMatch(kind, table, r), voidDay(QStringLiteral("v.")))
               .arg(kind.itype)
               .arg(r)
        // The lowest or highest number gone: the next one of the day's receipts.
        << QStringLiteral("update %1 set lowest=%2 where %3 and lowest=%4 and receipts>0")
               .arg(table, next(">=", "asc"), ofRow, number)
        << QStringLiteral("update %1 set highest=%2 where %3 and highest=%4 and receipts>0")
               .arg(table, next("<=", "desc"), ofRow, number)
        << QStringLiteral("update %1 set lowest=null,highest=null where %2 and receipts=0")
               .arg(table, ofRow);
    return statements;
}

// A void `v` added to (sign 1) or taken from its day's row.
QStringList voidStatements(const ReceiptKind& kind, const QString& v, int sign) {
    const QString table = daySummaryTable(kind);
    // The join to the receipt gives the void its key and amounts. A void of another itype, or one
    // whose receipt is missing, inserts nothing, so voidTriggers can run every kind's statement
    // for every void.
    QStringList statements{
        QStringLiteral("insert into %1(%2) select %3 from %4 r where r.id=%5receipt and "
                       "%5itype=%6%7")
            .arg(table, columnList(kind),
                 voidValues(kind, v, QStringLiteral("r."), sign).join(QLatin1Char(',')),
                 QLatin1String(kind.table), v)
            .arg(kind.itype)
            .arg(upsert(kind))};
    // Only a removal can empty a row. The exists clause matches the day row to the void's receipt
    // by key.
    if (sign < 0)
        statements << QStringLiteral("delete from %1 where receipts=0 and voided=0 and day=%2 and "
                                     "exists(select 1 from %3 r where r.id=%4receipt and "
                                     "%4itype=%5 and %6)")
                          .arg(table, voidDay(v), QLatin1String(kind.table), v)
                          .arg(kind.itype)
                          .arg(keyMatch(kind, table, QStringLiteral("r.")));
    return statements;
}

// The number of receipt `r` joins the runs: it extends the run that ends just below it or
// starts just above it, joins the two, or starts a run of its own. A number held already lies
// inside a run, next to none, and changes nothing.
QStringList numberAdded(const ReceiptKind& kind, const QString& r, Dialect dialect) {
    // Runs of one itype never overlap or touch, so n borders at most one run below and one above.
    // Example: with runs 1–4 and 6–9, adding 5 makes the first statement widen 1–4 to 1–9 and the
    // second delete 6–9. The two extending statements then find nothing, and the insert finds 5
    // covered. With only 1–4, the third statement makes 1–5; with neither, the last inserts 5–5. A
    // null n matches no comparison, and the insert tests it explicitly because "not exists" would
    // hold.
    const QString n = numberOf(r + QStringLiteral("num"), dialect);
    const QString k = QString::number(kind.itype);
    const QString& s = numberSpanTable;
    return {
        QStringLiteral("update %1 set high=(select b.high from %1 b where b.itype=%2 and "
                       "b.low=%3+1) where itype=%2 and high=%3-1 and exists(select 1 from %1 b "
                       "where b.itype=%2 and b.low=%3+1)")
            .arg(s, k, n),
        QStringLiteral("delete from %1 where itype=%2 and low=%3+1 and exists(select 1 from %1 a "
                       "where a.itype=%2 and a.high=%1.high and a.low<%1.low)")
            .arg(s, k, n),
        QStringLiteral("update %1 set high=%3 where itype=%2 and high=%3-1").arg(s, k, n),
        QStringLiteral("update %1 set low=%3 where itype=%2 and low=%3+1").arg(s, k, n),
        QStringLiteral("insert into %1(itype,low,high) select %2,%3,%3 where %3 is not null and "
                       "not exists(select 1 from %1 a where a.itype=%2 and a.high>=%3 and "
                       "a.low<=%3)")
            .arg(s, k, n)};
}

// The number of receipt `r` gone, when no other receipt holds it: its run shrinks or splits.
QStringList numberRemoved(const ReceiptKind& kind, const QString& r, Dialect dialect) {
    // Each statement tests unheld, so a number still held by another receipt keeps its run.
    // Example: removing 5 from 1–9 first inserts 6–9, reading the old high, then cuts the run to
    // 1–4; the insert must come first because that update changes the high. A lone 5–5 is deleted,
    // and a 5 at either end moves that end inward.
    const QString n = numberOf(r + QStringLiteral("num"), dialect);
    const QString k = QString::number(kind.itype);
    const QString& s = numberSpanTable;
    const QString unheld = QStringLiteral("not exists(select 1 from %1 where %2=%3)")
                               .arg(QLatin1String(kind.table), indexedNumber(dialect), n);
    return {QStringLiteral("delete from %1 where itype=%2 and low=%3 and high=%3 and %4")
                .arg(s, k, n, unheld),
            QStringLiteral("update %1 set low=%3+1 where itype=%2 and low=%3 and high>%3 and %4")
                .arg(s, k, n, unheld),
            QStringLiteral("update %1 set high=%3-1 where itype=%2 and high=%3 and low<%3 and %4")
                .arg(s, k, n, unheld),
            QStringLiteral("insert into %1(itype,low,high) select %2,%3+1,a.high from %1 a where "
                           "a.itype=%2 and a.high>%3 and a.low<%3 and %4")
                .arg(s, k, n, unheld),
            QStringLiteral("update %1 set high=%3-1 where itype=%2 and high>%3 and low<%3 and %4")
                .arg(s, k, n, unheld)};
}

// The summary rows are changed first, then the number runs.
QStringList receiptAdded(const ReceiptKind& kind, const QString& r, Dialect dialect) {
    return receiptStatements(kind, r, 1, dialect) + numberAdded(kind, r, dialect);
}

QStringList receiptRemoved(const ReceiptKind& kind, const QString& r, Dialect dialect) {
    return receiptStatements(kind, r, -1, dialect) + numberRemoved(kind, r, dialect);
}

// A trigger running `body` after each row's event ("insert", "delete", "update of …").
QStringList trigger(const QString& name, const QString& event, const QString& table,
                    const QStringList& body, Dialect dialect) {
    // SQLite row triggers carry the body inline. Postgres needs a plpgsql function of the same
    // name, and the value it returns is ignored for an after-row trigger.
    const QString statements = body.join(QStringLiteral(";\n")) + QLatin1Char(';');
    if (dialect == Dialect::Sqlite)
        return {QStringLiteral("create trigger %1 after %2 on %3 begin\n%4\nend")
                    .arg(name, event, table, statements)};
    return {QStringLiteral("create or replace function %1() returns trigger language plpgsql as "
                           "$$ begin\n%2\nreturn null; end $$")
                .arg(name, statements),
            QStringLiteral("create trigger %1 after %2 on %3 for each row execute function %1()")
                .arg(name, event, table)};
}

QStringList receiptTriggers(const ReceiptKind& kind, Dialect dialect) {
    const QString table = QLatin1String(kind.table);
    // The columns a receipt's figures or key are made of.
    QStringList watched{QStringLiteral("num"), QStringLiteral("sky"), QStringLiteral("prtime"),
                        QLatin1String(kind.dayColumn), QStringLiteral("yid")};
    watched << groupColumns(kind) << daySummaryAmounts(kind);
    if (kind.depositColumn)
        watched << QLatin1String(kind.depositColumn);
    watched << QLatin1String(kind.paidColumn);
    // The group, amount, deposit and paid columns may repeat one another or the fixed names.
    watched.removeDuplicates();
    const QString old = QStringLiteral("old."), now = QStringLiteral("new.");
    return trigger(table + QStringLiteral("_days_insert"), QStringLiteral("insert"), table,
                   receiptAdded(kind, now, dialect), dialect) +
           trigger(table + QStringLiteral("_days_delete"), QStringLiteral("delete"), table,
                   receiptRemoved(kind, old, dialect), dialect) +
           trigger(table + QStringLiteral("_days_update"),
                   QStringLiteral("update of ") + watched.join(QLatin1Char(',')), table,
                   receiptRemoved(kind, old, dialect) + receiptAdded(kind, now, dialect), dialect);
}

QStringList voidTriggers(Dialect dialect) {
    QStringList added, removed;
    // One trigger per event covers every kind. Each kind's statements match only voids carrying
    // that kind's itype.
    for (const ReceiptKind* kind : receiptKinds()) {
        added << voidStatements(*kind, QStringLiteral("new."), 1);
        removed << voidStatements(*kind, QStringLiteral("old."), -1);
    }
    return trigger(QStringLiteral("tvoid_days_insert"), QStringLiteral("insert"),
                   QStringLiteral("tvoid"), added, dialect) +
           trigger(QStringLiteral("tvoid_days_delete"), QStringLiteral("delete"),
                   QStringLiteral("tvoid"), removed, dialect) +
           trigger(QStringLiteral("tvoid_days_update"),
                   QStringLiteral("update of itype,receipt,voided"), QStringLiteral("tvoid"),
                   removed + added, dialect);
}

// Every receipt's and void's values as rows of the summary's columns, not yet added up.
QString contributions(const ReceiptKind& kind, Dialect dialect) {
    const QStringList names = daySummaryKeys(kind) + daySummaryFigures(kind);
    // Gives each value the column name at its position, so both branches of the union line up and
    // the outer select can name them.
    const auto named = [&names](QStringList values) {
        for (qsizetype i = 0; i < values.size(); ++i)
            values[i] += QStringLiteral(" as ") + names[i];
        return values.join(QLatin1Char(','));
    };
    const QString r = QStringLiteral("r.");
    // "union all" keeps two equal contributions, which "union" would merge into one.
    return QStringLiteral("select %1 from %2 r union all select %3 from tvoid v join %2 r on "
                          "r.id=v.receipt where v.itype=%4")
        .arg(named(receiptValues(kind, r, 1, dialect)), QLatin1String(kind.table),
             named(voidValues(kind, QStringLiteral("v."), r, 1)))
        .arg(kind.itype);
}

QString recountSelect(const ReceiptKind& kind, Dialect dialect) {
    QStringList columns = daySummaryKeys(kind);
    for (const QString& figure : countFigures)
        columns << QStringLiteral("cast(sum(%1) as bigint)").arg(figure);
    columns << QStringLiteral("min(lowest)") << QStringLiteral("max(highest)");
    for (const QString& figure : moneyFigures + daySummaryAmounts(kind))
        columns << QStringLiteral("cast(sum(%1) as bigint)").arg(figure);
    return QStringLiteral("select %1 from (%2) x group by %3")
        .arg(columns.join(QLatin1Char(',')), contributions(kind, dialect),
             daySummaryKeys(kind).join(QLatin1Char(',')));
}

QString spansSelect(const ReceiptKind& kind, Dialect dialect) {
    const QString n = numberOf(QStringLiteral("num"), dialect);
    // Subtracting each distinct number's rank leaves one constant per run of consecutive numbers.
    // Example: 3, 4, 5, 9, 10 rank 1 to 5 and give 2, 2, 2, 6, 6, so the runs are 3–5 and 9–10.
    // "distinct" matters, as a repeated number would break the ranks.
    return QStringLiteral("select %1,min(n),max(n) from (select n,n-row_number() over (order by "
                          "n) as g from (select distinct %2 as n from %3 where %2 is not null) d) "
                          "x group by g")
        .arg(kind.itype)
        .arg(n, QLatin1String(kind.table));
}

} // namespace

QString daySummaryTable(const ReceiptKind& kind) {
    return QLatin1String(kind.table) + QStringLiteral("_days");
}

QStringList daySummaryKeys(const ReceiptKind& kind) {
    return QStringList{QStringLiteral("day"), QStringLiteral("sky")} + groupColumns(kind);
}

QStringList daySummaryAmounts(const ReceiptKind& kind) {
    // Stored amount fields only, in field order. Each becomes a summary column summed by
    // receiptValues and voidValues.
    QStringList columns;
    for (const ReceiptField& field : kind.fields)
        if (field.isAmount() && field.isStored())
            columns << QLatin1String(field.column);
    return columns;
}

QStringList daySummaryFigures(const ReceiptKind& kind) {
    return countFigures + rangeFigures + moneyFigures + daySummaryAmounts(kind);
}

QStringList daySummaryLayout(Dialect dialect) {
    // Keyed tables without a separate row id on SQLite: the key is the table itself, so a save
    // writes one page fewer per table.
    const QString keyed = dialect == Dialect::Sqlite ? QStringLiteral(" without rowid") : QString();
    // The primary key serves lookups by a run's low, and the index on (itype, high) serves those
    // by its high in numberAdded and numberRemoved.
    QStringList statements{
        QStringLiteral("create table %1(itype integer not null,low bigint not null,high bigint "
                       "not null,primary key(itype,low))%2")
            .arg(numberSpanTable, keyed),
        QStringLiteral("create index %1_high on %1(itype,high)").arg(numberSpanTable)};
    for (const ReceiptKind* kind : receiptKinds()) {
        QStringList columns;
        for (const QString& key : daySummaryKeys(*kind))
            columns << key + QStringLiteral(" text not null");
        for (const QString& figure : daySummaryFigures(*kind))
            columns << figure + (rangeFigures.contains(figure)
                                     ? QStringLiteral(" bigint")
                                     : QStringLiteral(" bigint not null"));
        columns
            << QStringLiteral("primary key(%1)").arg(daySummaryKeys(*kind).join(QLatin1Char(',')));
        statements << QStringLiteral("create table %1(%2)%3")
                          .arg(daySummaryTable(*kind), columns.join(QLatin1Char(',')), keyed);
    }
    // The new tables are empty, so the resume statements fill them from the current data and then
    // create the triggers.
    return statements + daySummaryResume(dialect);
}

QStringList aroundDaySummaries(Dialect dialect, const QStringList& statements) {
    // Suspend comes first because resume creates the triggers without "if not exists", which fails
    // while they still exist.
    return daySummarySuspend(dialect) + statements + daySummaryResume(dialect);
}

QStringList daySummaryObjects() {
    // The trigger names listed here are also the names of the Postgres trigger functions.
    QStringList names{numberSpanTable, numberSpanTable + QStringLiteral("_high")};
    QStringList watched{QStringLiteral("tvoid")};
    for (const ReceiptKind* kind : receiptKinds()) {
        names << daySummaryTable(*kind);
        watched << QLatin1String(kind->table);
    }
    for (const QString& table : watched)
        for (const char* event : {"insert", "delete", "update"})
            names << QStringLiteral("%1_days_%2").arg(table, QLatin1String(event));
    return names;
}

QStringList daySummarySuspend(Dialect dialect) {
    QStringList statements;
    // A Postgres trigger belongs to its table, so the drop needs "on" and the table. The functions
    // stay, and "create or replace" renews them on resume.
    const auto drop = [&statements, dialect](const QString& table) {
        for (const char* event : {"insert", "delete", "update"})
            statements << (dialect == Dialect::Sqlite
                               ? QStringLiteral("drop trigger if exists %1_days_%2")
                                     .arg(table, QLatin1String(event))
                               : QStringLiteral("drop trigger if exists %1_days_%2 on %1")
                                     .arg(table, QLatin1String(event)));
    };
    for (const ReceiptKind* kind : receiptKinds())
        drop(QLatin1String(kind->table));
    drop(QStringLiteral("tvoid"));
    return statements;
}

QStringList daySummaryTriggers(Dialect dialect) {
    QStringList statements;
    for (const ReceiptKind* kind : receiptKinds())
        statements << receiptTriggers(*kind, dialect);
    return statements << voidTriggers(dialect);
}

QStringList daySummaryResume(Dialect dialect) {
    // The tables are cleared before the refill so the inserts meet no existing keys. The triggers
    // come last, once the data they maintain is complete.
    QStringList statements{QStringLiteral("delete from %1").arg(numberSpanTable)};
    for (const ReceiptKind* kind : receiptKinds())
        statements << QStringLiteral("delete from %1").arg(daySummaryTable(*kind))
                   << QStringLiteral("insert into %1(%2) %3")
                          .arg(daySummaryTable(*kind), columnList(*kind),
                               recountSelect(*kind, dialect))
                   << QStringLiteral("insert into %1(itype,low,high) %2")
                          .arg(numberSpanTable, spansSelect(*kind, dialect));
    return statements << daySummaryTriggers(dialect);
}

QString daySummaryRecount(const ReceiptKind& kind, Dialect dialect) {
    // The same rows as the refill, ordered by key, matching daySummaryStored column for column.
    return recountSelect(kind, dialect) + QStringLiteral(" order by ") +
           daySummaryKeys(kind).join(QLatin1Char(','));
}

QString daySummaryStored(const ReceiptKind& kind) {
    return QStringLiteral("select %1 from %2 order by %3")
        .arg(columnList(kind), daySummaryTable(kind), daySummaryKeys(kind).join(QLatin1Char(',')));
}

QString numberSpansRecount(const ReceiptKind& kind, Dialect dialect) {
    // "order by 2" sorts by a run's low, the order numberSpansStored uses.
    return spansSelect(kind, dialect) + QStringLiteral(" order by 2");
}

QString numberSpansStored(const ReceiptKind& kind) {
    return QStringLiteral("select itype,low,high from %1 where itype=%2 order by low")
        .arg(numberSpanTable)
        .arg(kind.itype);
}

QStringList daySummaryDropStatements(Dialect dialect) {
    QStringList statements;
    for (const ReceiptKind* kind : receiptKinds()) {
        statements << QStringLiteral("drop table if exists %1").arg(daySummaryTable(*kind));
        if (dialect == Dialect::Postgres)
            for (const char* event : {"insert", "delete", "update"})
                statements << QStringLiteral("drop function if exists %1_days_%2()")
                                  .arg(QLatin1String(kind->table), QLatin1String(event));
    }
    statements << QStringLiteral("drop table if exists %1").arg(numberSpanTable);
    if (dialect == Dialect::Postgres)
        for (const char* event : {"insert", "delete", "update"})
            statements << QStringLiteral("drop function if exists tvoid_days_%1()")
                              .arg(QLatin1String(event));
    return statements;
}

} // namespace store
