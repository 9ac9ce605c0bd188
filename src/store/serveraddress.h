#pragma once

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
// cannot be reached never stops the window for long.
QString parseServerUrl(const QString& url, ServerAddress* address);

} // namespace store
