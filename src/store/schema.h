#pragma once

#include "store/dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <span>

namespace store {

struct ReceiptKind;

// The receipt store's layout carries a version: "pragma user_version" on SQLite, the one row
// of tschema on a server. A store is brought to the version this program knows by its
// migrations, in order, each in one transaction with its version bump, before anything reads
// the receipts. A store without a version and with the receipt tables is version 0; one
// without any table is new and gets every migration.
struct Migration {
    int version;      // the version the store has after it
    const char* what; // what it lays out, for the reader of the code and the tests
    QStringList (*statements)(Dialect dialect);
};

// The migrations, in order of their versions 1, 2, …
std::span<const Migration> migrations();
// The version this program lays out and works with: the last migration's.
int latestSchemaVersion();

// What opening a store found and did.
struct MigrationOutcome {
    enum Result {
        Ready,     // the store has the latest version and every table and column
        NotAStore, // `problem` says why it is no receipt store; nothing was written
        Newer,     // made by a newer program (`version`); nothing was written
        Failed,    // a migration failed (`problem`); its transaction was rolled back
    };
    Result result = Failed;
    int version = 0;
    QString problem;
    bool laidOut = false; // the store was new: this open laid out every table
};

// Brings an open store to the latest version. On SQLite the store is switched to write-ahead
// logging first (unless it is refused); each step takes the write lock with "begin immediate",
// on a server an advisory transaction lock, so two desks opening one old store at once migrate
// it exactly once: the second finds the version raised.
MigrationOutcome migrateStore(QSqlDatabase& db, Dialect dialect);

// The refusal of a store a newer program made, naming it (the file, data source or server).
QString newerStoreMessage(const QString& name, int version);

// Why an open store is no receipt store of the latest version, in Chinese ("缺少表 tnum",
// "表 tmz 缺少列 zyf", "文件不是 SQLite 数据库"); the empty text when it holds every table and
// column.
QString schemaProblem(const QSqlDatabase& db, Dialect dialect = Dialect::Sqlite);

// The same for the tables a store had before it carried a version (the receipt tables and the
// counters): what a version-0 store must hold to be migrated.
QString unversionedProblem(const QSqlDatabase& db, Dialect dialect = Dialect::Sqlite);

// The indexes of a kind's table (its numbers as numbers, its days), as SQLite statements that
// may meet them made already.
QStringList kindIndexes(const ReceiptKind& kind);

// The columns of a table of the latest layout (a kind's table, tnum, tvoid, treprint), in
// order; empty for any other name.
QStringList tableColumns(const QString& table);

// Every table of the latest version holding the store's records, in the order a copy takes
// them: each kind's, the counters (tnum), voids, reprints, the accounts, the settlements.
QStringList storeTables();
// The names of every index the migrations make.
QStringList storeIndexes();

// The columns a table has had since the first version: what a store of any version holds.
QStringList firstColumns(const QString& table);

// The version an open store carries; -1 with the reason in *error when it cannot be read.
int storeVersion(const QSqlDatabase& db, Dialect dialect, QString* error);

} // namespace store
