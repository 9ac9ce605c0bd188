#include "store/schema.h"

#include "store/sqlitehandle.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace store {

namespace {

QStringList columnsOf(const QSqlRecord& record) {
    QStringList columns;
    for (int c = 0; c < record.count(); ++c)
        columns << record.fieldName(c);
    return columns;
}

// The tables of a receipt store and their columns, read off the schema itself laid out in
// memory, so the check never drifts from what a new store gets.
const QList<std::pair<QString, QStringList>>& expectedTables() {
    static const QList<std::pair<QString, QStringList>> tables = [] {
        QList<std::pair<QString, QStringList>> result;
        const QString name = QStringLiteral("schema-reference");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            QString error;
            if (db.open() && createSchema(db, Dialect::Sqlite, &error))
                for (const char* table : {"tmz", "tzy", "tnum"})
                    result.append({QString::fromLatin1(table),
                                   columnsOf(db.record(QString::fromLatin1(table)))});
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }();
    return tables;
}

} // namespace

// Amount columns are declared numeric: the store keeps each amount as the number it denotes
// (integers stay exact) and hands it back as such to the search grids. Dates are the
// "yyyy-MM-dd" texts the receipt pages write. The ids are autoincrement so that they keep
// growing after deletes and "order by id desc" always lists the newest receipt first. Every
// statement may run again on a store another copy of the program has just laid out.
const QStringList& schemaStatements() {
    static const QStringList statements{
        "create table if not exists tmz("
        "id integer primary key autoincrement,"
        "num text, name text, operdate text,"
        "zyf numeric, xyf numeric, tszxf numeric, hyzjf numeric, czzsf numeric,"
        "ssf numeric, qtf numeric, hj numeric)",

        "create table if not exists tzy("
        "id integer primary key autoincrement,"
        "num text, zyh text, name text, dw text, zyrq text, cyrq text, zyts integer,"
        "cwf numeric, xyf numeric, zcy numeric, zcaoy numeric, jcf numeric, zlf numeric,"
        "fsf numeric, ssf numeric, hyf numeric, sxf numeric, syf numeric, zhenlf numeric,"
        "hlf numeric, qtzl numeric, hj numeric, ysk numeric, yjk numeric, ytk numeric,"
        "zffs text, jsrq text, jsy text)",

        "create table if not exists tnum(itype integer primary key, num integer)",
        "insert or ignore into tnum(itype,num) values(0,0)",
        "insert or ignore into tnum(itype,num) values(1,0)",
    };
    return statements;
}

// What every store gets in place when it is opened, none of which changes a receipt row, and
// which a copy of the program that does not know them works beside:
// - the receipt numbers compare as numbers: indexes find a number, and the largest, at once in
//   a table of millions of receipts; the day report and the date searches find a day's
//   receipts by their dates;
// - tvoid records each voided receipt (its kind, the id of its row, its number, the reason and
//   when), at most once per receipt; treprint records each reprint.
const QStringList& upgradeStatements() {
    static const QStringList statements{
        "create index if not exists tmz_number on tmz(cast(num as integer))",
        "create index if not exists tzy_number on tzy(cast(num as integer))",
        "create index if not exists tmz_operdate on tmz(operdate)",
        "create index if not exists tzy_jsrq on tzy(jsrq)",
        "create table if not exists tvoid(id integer primary key autoincrement,"
        "itype integer not null, receipt integer not null, num text, reason text not null,"
        "voided text not null, unique(itype, receipt))",
        "create table if not exists treprint(id integer primary key autoincrement,"
        "itype integer not null, receipt integer not null, num text, printed text not null)",
    };
    return statements;
}

// The same store on a PostgreSQL server: texts stay texts (dates "yyyy-MM-dd"), amounts are
// exact numerics, ids bigserial, the counters bigint. cashier_number reads a receipt number
// as SQLite's cast does (leading blanks, a sign, digits), null for anything else, so that a
// text that is no number never fails a statement.
const QStringList& serverSchemaStatements() {
    static const QStringList statements{
        "create table if not exists tmz("
        "id bigserial primary key,"
        "num text, name text, operdate text,"
        "zyf numeric, xyf numeric, tszxf numeric, hyzjf numeric, czzsf numeric,"
        "ssf numeric, qtf numeric, hj numeric)",

        "create table if not exists tzy("
        "id bigserial primary key,"
        "num text, zyh text, name text, dw text, zyrq text, cyrq text, zyts integer,"
        "cwf numeric, xyf numeric, zcy numeric, zcaoy numeric, jcf numeric, zlf numeric,"
        "fsf numeric, ssf numeric, hyf numeric, sxf numeric, syf numeric, zhenlf numeric,"
        "hlf numeric, qtzl numeric, hj numeric, ysk numeric, yjk numeric, ytk numeric,"
        "zffs text, jsrq text, jsy text)",

        "create table if not exists tnum(itype integer primary key, num bigint)",
        "insert into tnum(itype,num) values(0,0) on conflict do nothing",
        "insert into tnum(itype,num) values(1,0) on conflict do nothing",
    };
    return statements;
}

const QStringList& serverUpgradeStatements() {
    static const QStringList statements{
        "create or replace function cashier_number(text) returns bigint language sql immutable "
        "as $$ select case when $1 ~ '^ *[+-]?[0-9]{1,18}$' then trim($1)::bigint end $$",
        "create index if not exists tmz_number on tmz(cashier_number(num))",
        "create index if not exists tzy_number on tzy(cashier_number(num))",
        "create index if not exists tmz_operdate on tmz(operdate)",
        "create index if not exists tzy_jsrq on tzy(jsrq)",
        "create table if not exists tvoid(id bigserial primary key,"
        "itype integer not null, receipt bigint not null, num text, reason text not null,"
        "voided text not null, unique(itype, receipt))",
        "create table if not exists treprint(id bigserial primary key,"
        "itype integer not null, receipt bigint not null, num text, printed text not null)",
    };
    return statements;
}

namespace {

// Runs statements in one transaction: all of them or none; the first failure's text.
QString runAll(QSqlDatabase& db, const QStringList& statements, bool immediate) {
    if (immediate ? !QSqlQuery(db).exec(QStringLiteral("begin immediate")) : !db.transaction())
        return db.lastError().text();
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            const QString error = query.lastError().text();
            query.finish();
            db.rollback();
            return error.isEmpty() ? QStringLiteral("statement failed") : error;
        }
    }
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        return error;
    }
    return {};
}

} // namespace

bool createSchema(QSqlDatabase& db, Dialect dialect, QString* error) {
    if (dialect == Dialect::Postgres) {
        *error = runAll(db, serverSchemaStatements() + serverUpgradeStatements(), false);
        return error->isEmpty();
    }
    const bool sqlite = sqliteHandle(db) != nullptr;
    // "begin immediate" makes a second copy laying out the same new store wait, then find
    // every table there.
    if (sqlite ? !QSqlQuery(db).exec(QStringLiteral("begin immediate")) : !db.transaction()) {
        *error = sqlite ? QSqlQuery(db).lastError().text() : db.lastError().text();
        return false;
    }
    for (const QString& statement : schemaStatements()) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            query.finish();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

QString schemaProblem(const QSqlDatabase& db, Dialect dialect) {
    QSqlQuery probe(db);
    if (dialect == Dialect::Sqlite &&
        !probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        // SQLITE_NOTADB: the file holds something else.
        if (probe.lastError().nativeErrorCode() == QLatin1String("26"))
            return QStringLiteral("文件不是 SQLite 数据库");
        return QStringLiteral("无法读取（%1）").arg(probe.lastError().text());
    }
    probe.finish();
    for (const auto& [table, columns] : expectedTables()) {
        const QStringList present = columnsOf(db.record(table));
        if (present.isEmpty())
            return QStringLiteral("缺少表 %1").arg(table);
        for (const QString& column : columns)
            if (!present.contains(column, Qt::CaseInsensitive))
                return QStringLiteral("表 %1 缺少列 %2").arg(table, column);
    }
    return {};
}

void prepareStore(QSqlDatabase& db, Dialect dialect) {
    if (dialect == Dialect::Postgres) {
        runAll(db, serverUpgradeStatements(), false);
        return;
    }
    // In write-ahead-log mode a reader keeps its snapshot while another desk writes: a long
    // search never delays a save. A store that cannot switch (a read-only folder) stays as
    // it is.
    QSqlQuery(db).exec(QStringLiteral("pragma journal_mode=wal"));
    // All or nothing, so a store never has half of them; another desk upgrading the same
    // store at the same time only waits.
    const bool sqlite = sqliteHandle(db) != nullptr;
    if (sqlite ? !QSqlQuery(db).exec(QStringLiteral("begin immediate")) : !db.transaction())
        return;
    for (const QString& statement : upgradeStatements()) {
        if (!QSqlQuery(db).exec(statement)) {
            db.rollback();
            return;
        }
    }
    db.commit();
}

} // namespace store
