#pragma once

#include <QSqlQuery>
#include <QVariantList>

namespace store {

class ReceiptConnection;

// Runs one statement of the program, in the store's dialect, with its values bound in order
// and never written into its text; the query is left on its result. Throws StoreError when the
// statement cannot be prepared or run.
QSqlQuery runBound(ReceiptConnection& connection, const QString& statement,
                   const QVariantList& values = {});

// The same for a command a desk repeats (a receipt's or a void's insert): prepared once per
// connection (ReceiptConnection::preparedStatement) and left finished.
void runPrepared(ReceiptConnection& connection, const QString& statement,
                 const QVariantList& values);

} // namespace store
