#pragma once

#include "store/daysummary.h"
#include "store/receiptconnection.h"
#include "store/storelocation.h"

#include <QDir>
#include <QFile>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>
#include <QtTest>
#include <memory>

// One fresh, empty receipt store on one of the routes the program reaches a store by: an
// SQLite file in a temporary folder; the same through the SQLite ODBC driver (a connection
// string naming the driver, so no data source needs defining; the file is laid out first, as
// a data source's store must be); or a new database on the PostgreSQL server whose URL (of a
// superuser's maintenance database) is in CASHIER_TEST_SERVER. With
// CASHIER_REQUIRE_SERVER=1 (as ./cashier test sets it) a missing server fails the test
// instead of skipping it. Beside the program's connection, raw() reaches the same store.
class StoreRoute {
public:
    enum Kind { Sqlite, Odbc, Postgres };

    // `laidOut` false leaves a data source's file empty, as for a store laid out by hand.
    explicit StoreRoute(Kind kind, bool laidOut = true)
        : m_kind(kind), m_raw(QStringLiteral("route-raw-%1").arg(++serial())) {
        if (kind != Postgres) {
            const QString file = m_dir.filePath("receipts.db");
            m_location = store::StoreLocation::sqliteFile(file);
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_raw);
            db.setDatabaseName(file);
            if (kind == Odbc) {
                m_odbcDriver = odbcDriver();
                if (m_odbcDriver.isEmpty() || !QSqlDatabase::isDriverAvailable("QODBC"))
                    return;
                if (laidOut)
                    store::ReceiptConnection(m_location).open();
                m_location = store::StoreLocation::odbcDataSource(
                    QStringLiteral("DRIVER=%1;Database=%2;Timeout=5000").arg(m_odbcDriver, file));
            }
            return;
        }
        const QByteArray server = qgetenv("CASHIER_TEST_SERVER");
        if (server.isEmpty())
            return;
        m_server = QString::fromUtf8(server);
        m_database =
            QStringLiteral("receipts_%1_%2").arg(QCoreApplication::applicationPid()).arg(serial());
        admin(QStringLiteral("create database %1").arg(m_database));
        QString url = m_server;
        url.replace(QRegularExpression(QStringLiteral("/[^/?]*(\\?|$)")),
                    QStringLiteral("/%1\\1").arg(m_database));
        m_location = store::StoreLocation::postgresServer(url);
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", m_raw);
        const QUrl parsed(url);
        db.setHostName(parsed.host());
        db.setPort(parsed.port(5432));
        db.setUserName(parsed.userName());
        db.setDatabaseName(m_database);
    }
    ~StoreRoute() {
        QSqlDatabase::database(m_raw, false).close();
        QSqlDatabase::removeDatabase(m_raw);
        if (!m_database.isEmpty())
            admin(QStringLiteral("drop database if exists %1 with (force)").arg(m_database));
    }

    // Whether the route can run here; a test calls skipUnlessAvailable() first.
    bool available() const {
        return m_kind == Sqlite || (m_kind == Odbc && !m_odbcDriver.isEmpty()) ||
               !m_server.isEmpty();
    }
    Kind kind() const { return m_kind; }
    const store::StoreLocation& location() const { return m_location; }

    // A statement on the store beside the program's connection; false when it failed.
    bool exec(const QString& sql) {
        QSqlQuery query(raw());
        const bool ok = query.exec(sql);
        if (!ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return ok;
    }
    // Statements filling whole tables, in one transaction around the day summaries' triggers
    // (rebuilt from the rows at the end), as the program's own bulk changes run: row by row
    // through the triggers a server's summary row is changed again and again in one transaction,
    // a cost that grows with the square of the rows.
    bool bulkExec(const QStringList& statements) {
        const store::Dialect dialect =
            m_kind == Postgres ? store::Dialect::Postgres : store::Dialect::Sqlite;
        QSqlQuery query(raw());
        const QStringList all = QStringList{m_kind == Postgres ? "begin" : "begin immediate"} +
                                store::aroundDaySummaries(dialect, statements) +
                                QStringList{"commit"};
        for (const QString& statement : all)
            if (!query.exec(statement)) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
                query.exec("rollback");
                return false;
            }
        return true;
    }
    QVariant scalar(const QString& sql) {
        QSqlQuery query(raw());
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }
    QList<QVariantList> rows(const QString& sql) {
        QList<QVariantList> result;
        QSqlQuery query(raw());
        query.exec(sql);
        while (query.next()) {
            QVariantList row;
            for (int c = 0; c < query.record().count(); ++c)
                row << query.value(c);
            result << row;
        }
        return result;
    }

    static bool serverRequired() { return qgetenv("CASHIER_REQUIRE_SERVER") == "1"; }

private:
    // Debian's SQLite ODBC driver, where installed.
    static QString odbcDriver() {
        for (const QString& folder : QDir("/usr/lib").entryList({"*-linux-gnu"}, QDir::Dirs)) {
            const QString path = "/usr/lib/" + folder + "/odbc/libsqlite3odbc.so";
            if (QFile::exists(path))
                return path;
        }
        return {};
    }

    static int& serial() {
        static int n = 0;
        return n;
    }
    QSqlDatabase raw() {
        QSqlDatabase db = QSqlDatabase::database(m_raw, false);
        if (!db.isOpen())
            db.open();
        return db;
    }
    void admin(const QString& sql) {
        const QString name = QStringLiteral("route-admin");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
            const QUrl parsed(m_server);
            db.setHostName(parsed.host());
            db.setPort(parsed.port(5432));
            db.setUserName(parsed.userName());
            db.setDatabaseName(parsed.path().mid(1));
            if (db.open())
                QSqlQuery(db).exec(sql);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    Kind m_kind;
    QString m_raw;
    QTemporaryDir m_dir;
    QString m_server;
    QString m_odbcDriver;
    QString m_database;
    store::StoreLocation m_location;
};

// The first lines of a route-driven test: a route that cannot run here is skipped, unless
// the server is required.
#define REQUIRE_ROUTE(route)                                                                       \
    do {                                                                                           \
        if (!(route).available()) {                                                                \
            if (StoreRoute::serverRequired())                                                      \
                QFAIL("this store route cannot run here");                                         \
            QSKIP("no server (CASHIER_TEST_SERVER) or no SQLite ODBC driver");                     \
        }                                                                                          \
    } while (false)

// The data table of a test run on every route: one row per route, column "route".
inline void everyStoreRoute() {
    QTest::addColumn<int>("route");
    QTest::newRow("sqlite") << int(StoreRoute::Sqlite);
    QTest::newRow("odbc") << int(StoreRoute::Odbc);
    QTest::newRow("postgres") << int(StoreRoute::Postgres);
}
