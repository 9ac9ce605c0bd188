#pragma once

#include "store/dialect.h"
#include "store/storelocation.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace store {

class StoreQuery;

// The message for a store file that cannot be opened or laid out because its disk is full
// (SQLite says so, or less than a mebibyte is left there): it names the disk and the room
// left, "磁盘已满，无法打开收据数据库 /srv/clinic/receipts.db（磁盘 /srv 剩余 0 KB）"; the empty
// text when the failure is something else.
QString diskFullMessage(const QString& storeFile, const QString& error, const QString& diskRoot,
                        qint64 bytesLeft);

// The one connection to the receipt store (con1). It can be opened again at any time, so the
// program starts working as soon as the store becomes reachable.
//
// An SQLite file that does not exist yet (or holds no table) is laid out by the migrations of
// schema.h; an existing store is migrated to the latest version and used when it holds every
// table; another program's database, and a store of a newer program, are refused and left
// untouched. Every SQLite store opened runs in write-ahead-log mode.
class ReceiptConnection {
public:
    explicit ReceiptConnection(StoreLocation location);
    ~ReceiptConnection();
    ReceiptConnection(const ReceiptConnection&) = delete;
    ReceiptConnection& operator=(const ReceiptConnection&) = delete;

    // Opens the connection unless it is open. Returns false and keeps the reason in lastError()
    // when the store cannot be reached or is no receipt store: the file, data source or
    // server and why, in Chinese, with the data-access layer's own text.
    bool open();
    bool isOpen() const;
    void close();

    QString lastError() const { return m_lastError; }

    // A server store whose connection broke: after a statement failed, the server does not
    // answer. The connection is then closed, so the next statement connects anew; lost()
    // holds until a statement succeeds again. Always false for an SQLite file.
    bool lost() const { return m_lost; }
    // Told each time lost() changes.
    void setLostHandler(std::function<void(bool lost)> handler) {
        m_lostHandler = std::move(handler);
    }
    // After a failed statement, on a server: whether its connection still answers (Fine),
    // broke and was made anew (Reconnected), or cannot be made (Lost: lost() holds and the
    // connection is closed). Always Fine for an SQLite file.
    enum class Reach { Fine, Reconnected, Lost };
    Reach checkReachable();
    // After a statement that succeeded.
    void noteSuccess();
    // Closes the connection and opens it again through the same address.
    bool reconnect();

    // Called each time an open has laid out a new store (a new workplace), after the store
    // is complete and before the statement that opened it runs.
    void setStoreCreatedHandler(std::function<void()> handler) {
        m_storeCreated = std::move(handler);
    }
    QSqlDatabase database() const;
    const StoreLocation& location() const { return m_location; }
    // The SQL dialect of the store, and a statement of the program in it: every statement
    // passes through sql() on its way to the store.
    Dialect dialect() const;
    QString sql(const QString& statement) const;

    // Queries that are still fetching a result in steps. A command completes them first, so
    // it never changes rows a search is still reading; closing abandons them.
    void registerPendingRead(StoreQuery* query);
    void unregisterPendingRead(StoreQuery* query);
    void finishPendingReads();
    void setLost(bool lost);

    // A statement (in the store's dialect) prepared once on this connection and kept for the
    // next time: a desk's receipt insert, whose preparing compiles the store's triggers with
    // it (and on a server costs its own round trips). Made anew once the connection was made
    // anew. The query is left finished; the caller binds, runs and finishes it.
    QSqlQuery& preparedStatement(const QString& text);

    // How long an SQLite statement waits for another program's lock before it fails.
    static constexpr int busyTimeoutMs = 5000;

private:
    bool openSqliteFile(QSqlDatabase& db);
    bool openServer(QSqlDatabase& db);
    // Migrates the store to the latest version (laying out a new one) and checks it; `name`
    // is the file, data source or server as messages name it.
    bool useStore(QSqlDatabase& db, const QString& name);

    StoreLocation m_location;
    QString m_connectionName;
    QString m_lastError;
    std::function<void()> m_storeCreated;
    std::function<void(bool)> m_lostHandler;
    bool m_lost = false;
    std::vector<StoreQuery*> m_pendingReads;
    std::map<QString, QSqlQuery> m_prepared;
    const void* m_preparedOn = nullptr; // the driver's handle they were prepared on
};

} // namespace store
