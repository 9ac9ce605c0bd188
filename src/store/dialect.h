#pragma once

#include <QString>

namespace store {

// The SQL the program writes is SQLite's. On a PostgreSQL server the same statements run with
// their few differences translated here, the one place that knows both:
// - "begin immediate" is "begin";
// - strftime('%Y-%m-%d',col) is the column itself, which holds that text already;
// - like matches Latin letters without regard to case, with no escape character, as SQLite
//   does: "ilike … escape ''";
// - cast(col as integer), a receipt number as a number, is cashier_number(col), which reads
//   what SQLite reads (leading blanks, a sign, digits) and is null for anything else;
// - "for update" locks rows on the server; SQLite locks the whole store in "begin immediate"
//   and has no such clause, so there it is dropped.
enum class Dialect { Sqlite, Postgres };

QString translateStatement(const QString& statement, Dialect dialect);

} // namespace store
