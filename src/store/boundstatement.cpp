/*
 * Runs the program's statements with their values bound. runBound prepares a fresh forward-only
 * query on each call and returns it on its result. runPrepared reuses the connection's cached
 * query for that text and finishes it. Both pass the text through the connection's sql() for the
 * dialect and throw StoreError on failure.
 */
#include "store/boundstatement.h"

#include "store/receiptconnection.h"
#include "store/storeerror.h"

#include <QSqlError>

namespace store {

QSqlQuery runBound(ReceiptConnection& connection, const QString& statement,
                   const QVariantList& values) {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(connection.sql(statement)))
        throw StoreError(query.lastError().text());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw StoreError(query.lastError().text());
    return query;
}

void runPrepared(ReceiptConnection& connection, const QString& statement,
                 const QVariantList& values) {
    QSqlQuery& query = connection.preparedStatement(connection.sql(statement));
    // Values bind by position 0, 1, …, filling the placeholders in order.
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values[i]);
    const bool ran = query.exec();
    const QString error = ran ? QString() : query.lastError().text();
    // Finishing releases the cached query's result before it is reused or an error is thrown.
    query.finish();
    if (!ran)
        throw StoreError(error);
}

} // namespace store
