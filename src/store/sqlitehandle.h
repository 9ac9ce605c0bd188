#pragma once

#include <QSqlDatabase>

struct sqlite3;

namespace store {

// SQLite's own handle of a connection opened with Qt's SQLite driver; null for any other
// driver (the ODBC route).
sqlite3* sqliteHandle(const QSqlDatabase& db);

} // namespace store
