#include "store/boundstatement.h"

#include "store/storeerror.h"

#include <QSqlError>

namespace store {

QSqlQuery runBound(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw StoreError(query.lastError().text());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw StoreError(query.lastError().text());
    return query;
}

} // namespace store
