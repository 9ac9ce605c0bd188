#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace store {

// A PostgreSQL server as a libpq URL names it:
// postgresql://user:password@host:port/database?option=value&…, also with several hosts
// (postgresql://h1:5432,h2:5432/clinic?target_session_attrs=read-write, or
// ?host=/a,/b&port=5432,5433), which libpq tries in turn.
struct ServerAddress {
    QString host;      // the first host: a name, an address, or a Unix socket's directory
    int port = 0;      // its port; 0: the default
    QStringList hosts; // every host, in order
    QStringList ports; // their ports (one for all, or one each; empty texts: the default)
    QString database;
    QString user;
    QString password;
    QString options; // the URL's query as Qt's driver takes it: "key=value;key=value"
    QString shown;   // how messages name the server: host:port/database, never the password
};

// Reads a URL; returns why it cannot be used, in Chinese, or the empty text. Unless the URL
// says otherwise, a connection gives up after connect_timeout=5 seconds and a statement whose
// server stopped answering after tcp_user_timeout=10000 ms, so a server that cannot be reached
// never stops the window for long, and of several hosts the one that takes writes is used
// (target_session_attrs=read-write); every session runs with standard_conforming_strings on
// (added to the URL's own "options").
QString parseServerUrl(const QString& url, ServerAddress* address);

// Sets a connection of Qt's PostgreSQL driver up for the address: host, port, database,
// user, password (empty: libpq looks in ~/.pgpass) and the options.
void applyServerAddress(QSqlDatabase& db, const ServerAddress& address);

// Whether the server at `url` takes a connection now, asked on a connection of its own that
// is closed again (any thread may ask; no store is opened, migrated or changed).
bool serverAnswers(const QString& url);

// The URL as messages may show it: the password left out.
QString serverShown(const QString& url);

// What every connection to the server sets first: the server's notes ("already exists,
// skipping") kept from the cashier.
void prepareServerSession(const QSqlDatabase& db);

} // namespace store
