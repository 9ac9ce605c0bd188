#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace store {

class ReceiptConnection;
struct DeskKey;

// Copies an SQLite receipt store into an empty store on a PostgreSQL server: every receipt
// with its id, the counters, the voids and the reprints, in one transaction, the server's id
// sequences set past the copied ids. Then it checks both sides: the rows of every table and
// the exact sum of every amount column must agree. The SQLite file is only read. A server
// store that already holds receipts is refused. Each step is told through `report`; returns
// the reason in Chinese when the import failed (and nothing stays on the server), the empty
// text when it is complete.
// With the importing desk's key, its "import" entry (the file, the rows of every table, every
// chain's head) goes in the same transaction.
QString importIntoServer(const QString& sqlitePath, ReceiptConnection& server,
                         const std::function<void(const QString&)>& report,
                         const DeskKey* signer = nullptr, const QDateTime& deskNow = {});

} // namespace store
