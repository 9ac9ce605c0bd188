#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>

namespace store {

// Runs one statement with its values bound in order, never written into its text; the query
// is left on its result. Throws StoreError when the statement cannot be prepared or run.
QSqlQuery runBound(const QSqlDatabase& db, const QString& statement,
                   const QVariantList& values = {});

} // namespace store
