#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace store {

// The statements that lay out a new, empty receipt store: the two receipt tables and the
// counter table with one row per receipt kind, both counters at 0.
const QStringList& schemaStatements();

// What every store gets when it is opened, in place and without changing a row: the
// indexes of the receipt numbers.
const QStringList& upgradeStatements();

// Runs schemaStatements() on an open connection inside one transaction, so a store is either
// complete or untouched. Returns false with the data-access layer's text in *error.
bool createSchema(QSqlDatabase& db, QString* error);

// Why an open store is no receipt store, in Chinese ("缺少表 tnum", "文件不是 SQLite 数据库");
// the empty text when it holds every table and column a new store gets.
QString schemaProblem(const QSqlDatabase& db);

// Switches a receipt store to write-ahead logging and runs upgradeStatements().
void prepareStore(QSqlDatabase& db);

} // namespace store
