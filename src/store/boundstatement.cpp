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

} // namespace store
