#pragma once

#include <QSqlDatabase>
#include <QString>

namespace store {

// A PostgreSQL server as a libpq URL names it:
// postgresql://user:password@host:port/database?option=value&…
struct ServerAddress {
    QString host; // a name, an address, or a Unix socket's directory
    int port = 0; // 0: the default
    QString database;
    QString user;
    QString password;
    QString options; // the URL's query as Qt's driver takes it: "key=value;key=value"
    QString shown;   // how messages name the server: host:port/database, never the password
};

// Reads a URL; returns why it cannot be used, in Chinese, or the empty text. A connection
// gives up after connect_timeout seconds (5 unless the URL says otherwise), so a server that
// cannot be reached never stops the window for long; every session runs with
// standard_conforming_strings on (added to the URL's own "options").
QString parseServerUrl(const QString& url, ServerAddress* address);

// What every connection to the server sets first: the server's notes ("already exists,
// skipping") kept from the cashier.
void prepareServerSession(const QSqlDatabase& db);

} // namespace store
