#pragma once

#include <QString>

namespace store {

class ReceiptConnection;
class StoreQuery;

// A statement's outcome: rows affected by a command, rows fetched by a query, or
// StatementFailed. Callers treat every negative value as failure.
using StatementResult = qint64;
constexpr StatementResult StatementFailed = -2;

// Runs one statement of the pages (numbering, searches, the scratch query) on a query:
// attaches a detached query to `connection`, closes the query, sets the text and runs it as a
// command (execute) or opens it as a query. Any failure, whatever it is, gives
// StatementFailed; nothing is shown or logged. Saves, voids, reprints and clearing run their
// statements in transactions of their own (transaction.h).
StatementResult runSql(StoreQuery& query, ReceiptConnection& connection, const QString& statement,
                       bool execute) noexcept;

} // namespace store
