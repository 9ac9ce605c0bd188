#pragma once

#include <QString>

namespace store {

// Where the receipt store lives: an SQLite file opened directly (the embedded default), an
// ODBC data source by name, or a PostgreSQL database on a server (several desks).
struct StoreLocation {
    enum class Kind { SqliteFile, OdbcDataSource, PostgresServer };

    Kind kind = Kind::SqliteFile;
    QString target; // file path, data source name, or the server's URL

    static StoreLocation sqliteFile(const QString& path) { return {Kind::SqliteFile, path}; }
    static StoreLocation odbcDataSource(const QString& name) {
        return {Kind::OdbcDataSource, name};
    }
    // A libpq URL: postgresql://user:password@host:port/database?option=value
    static StoreLocation postgresServer(const QString& url) { return {Kind::PostgresServer, url}; }

    // receipts.db in the working directory.
    static StoreLocation defaultStore() { return sqliteFile(QStringLiteral("receipts.db")); }
};

} // namespace store
