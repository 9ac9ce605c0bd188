#include "store/schema.h"

#include "store/receiptkinds.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace store {

namespace {

// The key of the advisory lock the desks of one server database take while migrating it.
constexpr qint64 migrationLock = 0x636173686965; // "cashie"

struct TableLayout {
    QString name;
    QStringList columns;
};

// The tables a store had before it carried a version: one per kind, and the counters.
QList<TableLayout> unversionedTables() {
    QList<TableLayout> tables;
    for (const ReceiptKind* kind : receiptKinds())
        if (kind->sinceVersion <= 1)
            tables.append({QLatin1String(kind->table),
                           QStringList{QStringLiteral("id")} + kind->storedColumns(1)});
    tables.append({QStringLiteral("tnum"), {QStringLiteral("itype"), QStringLiteral("num")}});
    return tables;
}

// Every table of the latest version and its columns.
QList<TableLayout> latestTables() {
    QList<TableLayout> tables;
    for (const ReceiptKind* kind : receiptKinds())
        tables.append({QLatin1String(kind->table),
                       QStringList{QStringLiteral("id")} + kind->storedColumns() +
                           QStringList{QStringLiteral("token"), QStringLiteral("sky"),
                                       QStringLiteral("prtime"), QStringLiteral("yid"),
                                       QStringLiteral("reason"), QStringLiteral("jzh")}});
    tables.append({QStringLiteral("tnum"), {QStringLiteral("itype"), QStringLiteral("num")}});
    tables.append(
        {QStringLiteral("tvoid"),
         {"id", "itype", "receipt", "num", "reason", "voided", "token", "sky", "auth", "jzh"}});
    tables.append(
        {QStringLiteral("treprint"), {"id", "itype", "receipt", "num", "printed", "sky"}});
    tables.append(
        {QStringLiteral("tuser"), {"id", "code", "name", "role", "pwhash", "active", "created"}});
    tables.append({QStringLiteral("tjz"),
                   {"id", "jzh", "sky", "fromtime", "totime", "expected", "counted", "diff", "note",
                    "settled", "lines"}});
    tables.append({QStringLiteral("tjzkind"),
                   {"id", "jzh", "itype", "receipts", "lowest", "highest", "voided", "voidtotal",
                    "refunds", "refundtotal", "received"}});
    tables.append({QStringLiteral("tjzpay"), {"id", "jzh", "zffs", "received", "paidout"}});
    tables.append(
        {QStringLiteral("tdesk"), {"id", "deskid", "publickey", "host", "created", "retired"}});
    tables.append({QStringLiteral("tledger"),
                   {"id", "desk", "seq", "what", "kind", "recordid", "num", "at", "content", "prev",
                    "hash", "signature", "seal"}});
    tables.append({QStringLiteral("tsetting"), {"id", "name", "value"}});
    return tables;
}

QStringList columnsOf(const QSqlRecord& record) {
    QStringList columns;
    for (int c = 0; c < record.count(); ++c)
        columns << record.fieldName(c);
    return columns;
}

// "文件不是 SQLite 数据库" when the file holds something else, or the reason it cannot be
// read; the empty text when it reads as an SQLite database.
QString unreadable(const QSqlDatabase& db, Dialect dialect) {
    if (dialect != Dialect::Sqlite)
        return {};
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("select count(*) from sqlite_master")))
        return {};
    // SQLITE_NOTADB: the file holds something else.
    if (probe.lastError().nativeErrorCode() == QLatin1String("26"))
        return QStringLiteral("文件不是 SQLite 数据库");
    return QStringLiteral("无法读取（%1）").arg(probe.lastError().text());
}

QString layoutProblem(const QSqlDatabase& db, Dialect dialect, const QList<TableLayout>& tables) {
    if (const QString problem = unreadable(db, dialect); !problem.isEmpty())
        return problem;
    for (const TableLayout& table : tables) {
        const QStringList present = columnsOf(db.record(table.name));
        if (present.isEmpty())
            return QStringLiteral("缺少表 %1").arg(table.name);
        for (const QString& column : table.columns)
            if (!present.contains(column, Qt::CaseInsensitive))
                return QStringLiteral("表 %1 缺少列 %2").arg(table.name, column);
    }
    return {};
}

// Whether the store holds none of the tables a version-0 store has: a new store (on SQLite
// also: no table at all, an empty database).
bool isEmptyStore(const QSqlDatabase& db, Dialect dialect) {
    QSqlQuery query(db);
    if (dialect == Dialect::Sqlite) {
        query.exec(QStringLiteral("select count(*) from sqlite_master where type='table'"));
        return query.next() && query.value(0).toLongLong() == 0;
    }
    QStringList names;
    for (const TableLayout& table : unversionedTables())
        names << QStringLiteral("'%1'").arg(table.name);
    query.exec(QStringLiteral("select count(*) from pg_tables where schemaname=current_schema() "
                              "and tablename in (%1)")
                   .arg(names.join(QLatin1Char(','))));
    return query.next() && query.value(0).toLongLong() == 0;
}

bool exec(QSqlDatabase& db, const QString& statement, QString* error) {
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    *error = query.lastError().text();
    if (error->isEmpty())
        *error = QStringLiteral("statement failed");
    return false;
}

// One migration step's transaction: begun with the lock that makes the desks take turns.
bool beginStep(QSqlDatabase& db, Dialect dialect, QString* error) {
    if (dialect == Dialect::Postgres)
        return (db.transaction() || (*error = db.lastError().text(), false)) &&
               exec(db, QStringLiteral("select pg_advisory_xact_lock(%1)").arg(migrationLock),
                    error);
    // Directly or through a data source: the write lock at once, waiting for another desk's
    // as any statement does (a deferred transaction could not take it later).
    return exec(db, QStringLiteral("begin immediate"), error);
}

QStringList versionBump(Dialect dialect, int version) {
    if (dialect == Dialect::Postgres)
        return {QStringLiteral("create table if not exists tschema(version integer not null)"),
                QStringLiteral("delete from tschema"),
                QStringLiteral("insert into tschema(version) values(%1)").arg(version)};
    return {QStringLiteral("pragma user_version=%1").arg(version)};
}

void rollback(QSqlDatabase& db, Dialect dialect) {
    if (dialect == Dialect::Sqlite)
        QSqlQuery(db).exec(QStringLiteral("rollback"));
    else
        db.rollback();
}

bool commit(QSqlDatabase& db, Dialect dialect, QString* error) {
    if (dialect == Dialect::Sqlite)
        return exec(db, QStringLiteral("commit"), error);
    if (db.commit())
        return true;
    *error = db.lastError().text();
    return false;
}

} // namespace

int storeVersion(const QSqlDatabase& db, Dialect dialect, QString* error) {
    QSqlQuery query(db);
    if (dialect == Dialect::Sqlite) {
        if (!query.exec(QStringLiteral("pragma user_version")) || !query.next()) {
            *error = query.lastError().text();
            return -1;
        }
        return query.value(0).toInt();
    }
    if (!query.exec(QStringLiteral("select count(*) from pg_tables where "
                                   "schemaname=current_schema() and tablename='tschema'")) ||
        !query.next()) {
        *error = query.lastError().text();
        return -1;
    }
    if (query.value(0).toLongLong() == 0)
        return 0;
    if (!query.exec(QStringLiteral("select coalesce(max(version),0) from tschema")) ||
        !query.next()) {
        *error = query.lastError().text();
        return -1;
    }
    return query.value(0).toInt();
}

QString newerStoreMessage(const QString& name, int version) {
    return QStringLiteral("收据数据库 %1 由更新版本的程序创建（版本 %2），请升级本程序后再使用")
        .arg(name)
        .arg(version);
}

QStringList firstColumns(const QString& table) {
    for (const TableLayout& layout : unversionedTables())
        if (layout.name == table)
            return layout.columns;
    // The columns later versions added to the records.
    const QStringList added{QStringLiteral("token"), QStringLiteral("sky"),
                            QStringLiteral("prtime"), QStringLiteral("auth"),
                            QStringLiteral("jzh")};
    QStringList columns = tableColumns(table);
    for (const QString& column : added)
        columns.removeAll(column);
    return columns;
}

QStringList storeTables() {
    QStringList names;
    for (const TableLayout& layout : latestTables())
        names << layout.name;
    return names;
}

QStringList storeIndexes() {
    QStringList names{QStringLiteral("tvoid_token"), QStringLiteral("tledger_record")};
    for (const ReceiptKind* kind : receiptKinds()) {
        const QString table = QLatin1String(kind->table);
        names << QStringLiteral("%1_number").arg(table)
              << QStringLiteral("%1_%2").arg(table, QLatin1String(kind->dayColumn))
              << QStringLiteral("%1_token").arg(table) << QStringLiteral("%1_yid").arg(table)
              << QStringLiteral("%1_jzh").arg(table) << QStringLiteral("%1_counted").arg(table);
    }
    return names;
}

QStringList tableColumns(const QString& table) {
    for (const TableLayout& layout : latestTables())
        if (layout.name == table)
            return layout.columns;
    return {};
}

QString schemaProblem(const QSqlDatabase& db, Dialect dialect) {
    return layoutProblem(db, dialect, latestTables());
}

QString unversionedProblem(const QSqlDatabase& db, Dialect dialect) {
    return layoutProblem(db, dialect, unversionedTables());
}

MigrationOutcome migrateStore(QSqlDatabase& db, Dialect dialect) {
    MigrationOutcome outcome;
    // Nothing is written before the store is known to be one this program may change.
    if (const QString problem = unreadable(db, dialect); !problem.isEmpty()) {
        outcome.result = MigrationOutcome::NotAStore;
        outcome.problem = problem;
        return outcome;
    }
    QString error;
    const int found = storeVersion(db, dialect, &error);
    if (found < 0) {
        outcome.problem = error;
        return outcome;
    }
    if (found > latestSchemaVersion()) {
        outcome.result = MigrationOutcome::Newer;
        outcome.version = found;
        return outcome;
    }
    if (found == 0 && !isEmptyStore(db, dialect)) {
        // Another program's database is left exactly as it is.
        if (const QString problem = unversionedProblem(db, dialect); !problem.isEmpty()) {
            outcome.result = MigrationOutcome::NotAStore;
            outcome.problem = problem;
            return outcome;
        }
    }
    // In write-ahead-log mode a reader keeps its snapshot while another desk writes: a long
    // search never delays a save. A store that cannot switch (a read-only folder) stays as it
    // is.
    if (dialect == Dialect::Sqlite)
        QSqlQuery(db).exec(QStringLiteral("pragma journal_mode=wal"));

    for (const Migration& step : migrations()) {
        // A step the store had already is passed without a lock: an open of an up-to-date
        // store, nearly every open, takes no write lock.
        if (step.version <= found)
            continue;
        if (!beginStep(db, dialect, &error)) {
            outcome.problem = error;
            return outcome;
        }
        // Read again under the lock: another desk may have migrated meanwhile.
        const int version = storeVersion(db, dialect, &error);
        if (version < 0 || version >= step.version) {
            rollback(db, dialect);
            if (version < 0) {
                outcome.problem = error;
                return outcome;
            }
            continue;
        }
        const bool empty = version == 0 && isEmptyStore(db, dialect);
        bool done = true;
        for (const QString& statement :
             step.statements(dialect) + versionBump(dialect, step.version))
            if (!(done = exec(db, statement, &error)))
                break;
        if (!done || !commit(db, dialect, &error)) {
            rollback(db, dialect);
            outcome.problem = error;
            return outcome;
        }
        outcome.laidOut = outcome.laidOut || empty;
    }
    outcome.version = latestSchemaVersion();
    if (const QString problem = schemaProblem(db, dialect); !problem.isEmpty()) {
        outcome.result = MigrationOutcome::NotAStore;
        outcome.problem = problem;
        return outcome;
    }
    outcome.result = MigrationOutcome::Ready;
    return outcome;
}

} // namespace store
