#include "store/daysummary.h"
#include "store/receiptkinds.h"
#include "store/schema.h"

namespace store {

namespace {

QString idColumn(Dialect dialect) {
    return dialect == Dialect::Postgres ? QStringLiteral("id bigserial primary key")
                                        : QStringLiteral("id integer primary key autoincrement");
}

QString recordId(Dialect dialect) {
    return dialect == Dialect::Postgres ? QStringLiteral("bigint") : QStringLiteral("integer");
}

// A kind's table as the version that introduces the kind lays it out: the fields that version
// knew; later fields are added by their own versions.
QString kindTable(const ReceiptKind& kind, Dialect dialect) {
    QStringList columns{idColumn(dialect)};
    for (const ReceiptField& field : kind.fields)
        if (field.isStored() && field.sinceVersion <= kind.sinceVersion)
            columns << QStringLiteral("%1 %2").arg(QLatin1String(field.column),
                                                   field.columnType(dialect));
    return QStringLiteral("create table if not exists %1(%2)")
        .arg(QLatin1String(kind.table), columns.join(QLatin1Char(',')));
}

} // namespace

QStringList kindIndexes(const ReceiptKind& kind) {
    const QString table = QLatin1String(kind.table);
    return {QStringLiteral("create index if not exists %1_number on %1(cast(num as integer))")
                .arg(table),
            QStringLiteral("create index if not exists %1_%2 on %1(%2)")
                .arg(table, QLatin1String(kind.dayColumn))};
}

namespace {

// What a kind's table needs: the table, its counter row, the indexes of its numbers and its
// days. A counter row that is missing starts at the largest number its table holds (0 in a
// new store), so no number is handed out twice. Each statement may meet what it lays out
// already (a version-0 store has some or all of it).
QStringList kindLayout(const ReceiptKind& kind, Dialect dialect) {
    return QStringList{kindTable(kind, dialect),
                       QStringLiteral("insert into tnum(itype,num) select %1,(select "
                                      "coalesce(max(cast(num as integer)),0) from %2) where not "
                                      "exists(select 1 from tnum where itype=%1)")
                           .arg(kind.itype)
                           .arg(QLatin1String(kind.table))} +
           kindIndexes(kind);
}

// The layouts of the kinds a version introduces, in the store's dialect.
QStringList kindsOfVersion(int version, Dialect dialect) {
    QStringList statements;
    for (const ReceiptKind* kind : receiptKinds())
        if (kind->sinceVersion == version)
            statements << kindLayout(*kind, dialect);
    for (QString& statement : statements)
        statement = translateStatement(statement, dialect);
    return statements;
}

// Version 1, the layout every store had before stores carried a version: the counters, a
// table per receipt kind, the void and reprint records.
//
// Amount columns are exact numerics: the store keeps each amount as the number it denotes.
// Dates are the "yyyy-MM-dd" texts the pages write. The ids keep growing after deletes, so
// "order by id desc" lists the newest receipt first. On a server cashier_number reads a
// receipt number as SQLite's cast does (leading blanks, a sign, digits), null for anything
// else, so a text that is no number never fails a statement.
QStringList firstLayout(Dialect dialect) {
    const bool server = dialect == Dialect::Postgres;
    QStringList statements{QStringLiteral("create table if not exists tnum(itype integer primary "
                                          "key, num %1)")
                               .arg(server ? QStringLiteral("bigint") : QStringLiteral("integer"))};
    if (server)
        statements << QStringLiteral(
            "create or replace function cashier_number(text) returns bigint language sql "
            "immutable as $$ select case when $1 ~ '^ *[+-]?[0-9]{1,18}$' then trim($1)::bigint "
            "end $$");
    statements << kindsOfVersion(1, dialect)
               << QStringLiteral("create table if not exists tvoid(%1,itype integer not null, "
                                 "receipt %2 not null, num text, reason text not null, voided "
                                 "text not null, unique(itype, receipt))")
                      .arg(idColumn(dialect), recordId(dialect))
               << QStringLiteral("create table if not exists treprint(%1,itype integer not null, "
                                 "receipt %2 not null, num text, printed text not null)")
                      .arg(idColumn(dialect), recordId(dialect));
    return statements;
}

// Version 2: every receipt and every void carries the token its desk drew for it, so a desk
// whose commit answer was lost finds out whether it was stored instead of guessing.
QStringList tokens(Dialect dialect) {
    QStringList statements;
    for (const ReceiptKind* kind : receiptKinds())
        statements << QStringLiteral("alter table %1 add column token text").arg(kind->table)
                   << QStringLiteral("create unique index if not exists %1_token on %1(token)")
                          .arg(kind->table);
    statements << QStringLiteral("alter table tvoid add column token text")
               << QStringLiteral("create unique index if not exists tvoid_token on tvoid(token)");
    for (QString& statement : statements)
        statement = translateStatement(statement, dialect);
    return statements;
}

// Version 3: the cashiers' accounts (tuser), and on every record the cashier who made it
// (sky, their 工号), on receipts also the moment they were stored (prtime), on voids the
// 管理员 who authorised one (auth). Empty in a store without accounts.
QStringList cashiers(Dialect dialect) {
    QStringList statements{
        QStringLiteral("create table if not exists tuser(%1,code text not null unique,name text "
                       "not null,role text not null,pwhash text not null,active integer not null "
                       "default 1,created text not null)")
            .arg(idColumn(dialect))};
    for (const ReceiptKind* kind : receiptKinds())
        statements << QStringLiteral("alter table %1 add column sky text").arg(kind->table)
                   << QStringLiteral("alter table %1 add column prtime text").arg(kind->table);
    statements << QStringLiteral("alter table tvoid add column sky text")
               << QStringLiteral("alter table tvoid add column auth text")
               << QStringLiteral("alter table treprint add column sky text");
    return statements;
}

// The columns a version adds to the tables of the kinds laid out before it: its fields.
QStringList fieldsOfVersion(int version, Dialect dialect) {
    QStringList statements;
    for (const ReceiptKind* kind : receiptKinds())
        for (const ReceiptField& field : kind->fields)
            if (field.isStored() && field.sinceVersion == version && kind->sinceVersion < version)
                statements << QStringLiteral("alter table %1 add column %2 %3")
                                  .arg(QLatin1String(kind->table), QLatin1String(field.column),
                                       field.columnType(dialect));
    return statements;
}

// Version 4: shifts and refunds. Outpatient receipts gain their 支付方式 (zffs); a refund is a
// receipt of negative amounts naming the receipt it refunds (yid) and why (reason); receipts and
// voids carry the number of the settlement (结账) that covers them (jzh), empty until then; a
// refund keeps its reason. A settlement (tjz) keeps its figures per kind (tjzkind) and per 支付方式
// (tjzpay), and the lines it printed, so that it prints the same in a year.
QStringList settlements(Dialect dialect) {
    QStringList statements = fieldsOfVersion(4, dialect);
    for (const ReceiptKind* kind : receiptKinds()) {
        const QString table = QLatin1String(kind->table);
        statements
            << QStringLiteral("alter table %1 add column yid %2").arg(table, recordId(dialect))
            << QStringLiteral("alter table %1 add column reason text").arg(table)
            << QStringLiteral("alter table %1 add column jzh text").arg(table)
            << QStringLiteral("create index if not exists %1_yid on %1(yid)").arg(table)
            << QStringLiteral("create index if not exists %1_jzh on %1(jzh)").arg(table);
    }
    statements
        << QStringLiteral("alter table tvoid add column jzh text")
        << QStringLiteral("create table if not exists tjz(%1,jzh text not null unique,sky text not "
                          "null,fromtime text,totime text not null,expected numeric not null,"
                          "counted numeric not null,diff numeric not null,note text,settled text "
                          "not null,lines text not null)")
               .arg(idColumn(dialect))
        << QStringLiteral("create table if not exists tjzkind(%1,jzh text not null,itype integer "
                          "not null,receipts integer not null,lowest text,highest text,voided "
                          "integer not null,voidtotal numeric not null,refunds integer not null,"
                          "refundtotal numeric not null,received numeric not null)")
               .arg(idColumn(dialect))
        << QStringLiteral("create table if not exists tjzpay(%1,jzh text not null,zffs text not "
                          "null,received numeric not null,paidout numeric not null)")
               .arg(idColumn(dialect));
    return statements;
}

// Version 5: the signed receipt ledger. Every desk registers its Ed25519 public key (tdesk);
// each record a desk makes appends, in the record's own transaction, an entry to the desk's
// chain (tledger): its canonical text, the previous entry's hash, its own SHA-256 and the
// desk's signature of it (docs/ledger.md).
QStringList ledger(Dialect dialect) {
    return {QStringLiteral("create table if not exists tdesk(%1,deskid text not null unique,"
                           "publickey text not null,host text,created text not null,retired "
                           "text)")
                .arg(idColumn(dialect)),
            QStringLiteral("create table if not exists tledger(%1,desk text not null,seq %2 not "
                           "null,what text not null,kind text,recordid text,num text,at text "
                           "not null,content text not null,prev text not null,hash text not "
                           "null,signature text not null,unique(desk,seq))")
                .arg(idColumn(dialect), recordId(dialect)),
            QStringLiteral("create index if not exists tledger_record on "
                           "tledger(what,kind,recordid)")};
}

// Version 6: the seal of a receipt's QR code. A receipt's or refund's ledger entry keeps the
// desk's signature of the short text its printed QR code carries (seal), so that a reprint on
// any desk prints the same code and a phone checks it with the desk's public key alone.
QStringList seals(Dialect) {
    return {QStringLiteral("alter table tledger add column seal text")};
}

// Version 7: the day every receipt counts on in reports (its print time's day, or its typed
// day), indexed as the reports write it, so that a day's report reads that day's receipts
// instead of every receipt of the store.
QStringList countedDays(Dialect) {
    QStringList statements;
    for (const ReceiptKind* kind : receiptKinds())
        statements << QStringLiteral("create index if not exists %1_counted on %1((%2))")
                          .arg(QLatin1String(kind->table), kind->countedDay());
    return statements;
}

// Version 8: the day summary of every kind (<table>_days) and the runs of receipt numbers
// (tnumspan), filled from the receipts held and kept by the store's own triggers from then on,
// so that a report over any range reads a row per day instead of every receipt.
QStringList daySummaries(Dialect dialect) {
    return daySummaryLayout(dialect);
}

// Version 9: settings the clinic's desks share (tsetting, a value per name): the clinic's
// name its reports print.
QStringList clinicSettings(Dialect dialect) {
    return {QStringLiteral("create table if not exists tsetting(%1,name text not null unique,value "
                           "text not null)")
                .arg(idColumn(dialect))};
}

// One entry per version, in order; a new version appends its entry and never edits one. A new
// receipt kind names the version that lays it out (sinceVersion) and that version's entry
// lays out its table with kindsOfVersion(version, dialect).
constexpr Migration steps[] = {
    {1, "receipt tables, counters, number and day indexes, voids and reprints", firstLayout},
    {2, "a token in every receipt and void", tokens},
    {3, "cashier accounts, and the cashier and moment of every record", cashiers},
    {4, "outpatient payment methods, refunds and shift settlements", settlements},
    {5, "desk keys and the signed, chained receipt ledger", ledger},
    {6, "the signed text of every receipt's QR code", seals},
    {7, "the day every receipt counts on in reports, indexed", countedDays},
    {8, "the day summaries and the runs of receipt numbers, kept by triggers", daySummaries},
    {9, "settings every desk shares: the clinic's name", clinicSettings},
};

} // namespace

std::span<const Migration> migrations() {
    return steps;
}

int latestSchemaVersion() {
    return steps[std::size(steps) - 1].version;
}

} // namespace store
