#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace store {

class ReceiptConnection;

// One write transaction on the receipt store's connection. begin() first completes the
// searches still fetching on the connection (a command never changes rows a search is
// reading), then starts the transaction: on SQLite "begin immediate", which takes the write
// lock at once and waits for another desk's lock as any statement does. A transaction not
// committed is rolled back when it ends. Failures throw StoreError.
class Transaction {
public:
    explicit Transaction(ReceiptConnection& connection) : m_connection(connection) {}
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void begin();
    void commit();

private:
    ReceiptConnection& m_connection;
    bool m_open = false;
};

// Runs the statements one after the other in one transaction: all of them take effect or
// none. `first`, when given, runs inside the transaction before them (and may throw
// StoreError). Returns the store's text of the first failure, or the empty text.
QString runTogether(ReceiptConnection& connection, const QStringList& statements,
                    const std::function<void()>& first = {});

} // namespace store
