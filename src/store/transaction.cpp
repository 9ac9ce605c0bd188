/*
 * Wraps the receipt store's write transactions. On SQLite, begin and commit run plain "begin
 * immediate" and "commit" statements; elsewhere they use the driver's transaction calls. The
 * destructor rolls back whatever was begun but not committed, and runTogether builds on this so a
 * batch of statements applies as a unit.
 */
#include "store/transaction.h"

#include "store/receiptconnection.h"
#include "store/sqlitehandle.h"
#include "store/storeerror.h"

#include <QSqlError>
#include <QSqlQuery>

namespace store {

namespace {

void exec(const QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw StoreError(query.lastError().text());
}

} // namespace

Transaction::~Transaction() {
    // m_open is set only after begin succeeds and cleared only after commit succeeds, so a failed
    // commit is still rolled back here. Rollback errors are ignored.
    if (!m_open)
        return;
    QSqlDatabase db = m_connection.database();
    // SQLite's transaction was opened with a plain statement, so it is closed with one too.
    if (m_connection.dialect() == Dialect::Sqlite) {
        QSqlQuery query(db);
        query.exec(QStringLiteral("rollback"));
    } else {
        db.rollback();
    }
}

void Transaction::begin() {
    m_connection.finishPendingReads();
    // On SQLite, directly or through a data source, the write lock is taken at once: a
    // transaction that read first could not take it later while another desk writes.
    QSqlDatabase db = m_connection.database();
    if (m_connection.dialect() == Dialect::Sqlite)
        exec(db, QStringLiteral("begin immediate"));
    else if (!db.transaction())
        throw StoreError(db.lastError().text());
    m_open = true;
}

void Transaction::commit() {
    QSqlDatabase db = m_connection.database();
    if (m_connection.dialect() == Dialect::Sqlite)
        exec(db, QStringLiteral("commit"));
    else if (!db.commit())
        throw StoreError(db.lastError().text());
    m_open = false;
}

QString runTogether(ReceiptConnection& connection, const QStringList& statements,
                    const std::function<void()>& first) {
    if (!connection.open())
        return connection.lastError();
    try {
        Transaction transaction(connection);
        transaction.begin();
        if (first)
            first();
        for (const QString& statement : statements)
            exec(connection.database(), connection.sql(statement));
        transaction.commit();
        return {};
    } catch (const StoreError& error) {
        // By the time the error text is returned, the Transaction has already been destroyed and
        // its work rolled back.
        return QString::fromUtf8(error.what());
    }
}

} // namespace store
