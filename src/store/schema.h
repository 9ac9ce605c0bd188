#pragma once

#include "store/dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace store {

// The statements that lay out a new, empty receipt store: the two receipt tables and the
// counter table with one row per receipt kind, both counters at 0.
const QStringList& schemaStatements();

// What every store gets when it is opened, in place and without changing a row: the indexes
// of the receipt numbers and the dates, the void and reprint records.
const QStringList& upgradeStatements();

// The same two lists for a store on a PostgreSQL server.
const QStringList& serverSchemaStatements();
const QStringList& serverUpgradeStatements();

// Lays out a new store on an open connection inside one transaction, so a store is either
// complete or untouched. Returns false with the data-access layer's text in *error.
bool createSchema(QSqlDatabase& db, Dialect dialect, QString* error);

// Why an open store is no receipt store, in Chinese ("缺少表 tnum", "文件不是 SQLite 数据库");
// the empty text when it holds every table and column a new store gets.
QString schemaProblem(const QSqlDatabase& db, Dialect dialect = Dialect::Sqlite);

// Switches an SQLite store to write-ahead logging; runs the upgrade statements of the dialect,
// all of them or none.
void prepareStore(QSqlDatabase& db, Dialect dialect = Dialect::Sqlite);

} // namespace store
