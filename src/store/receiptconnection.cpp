/*
 * Opens, checks and reopens the single Qt SQL connection to the receipt store, which is an SQLite
 * file, an ODBC data source or a PostgreSQL server. open picks the path by location kind, and each
 * successful path ends in useStore, which migrates or refuses the store and keeps the reason in
 * m_lastError. The connection also caches prepared statements per driver handle and tracks queries
 * still fetching, so that commands and closing finish or abandon them first. On a server it
 * records through setLost whether the store answers, probing and reconnecting in checkReachable.
 */
#include "store/receiptconnection.h"

#include "store/schema.h"
#include "store/serveraddress.h"
#include "store/storeerror.h"
#include "store/storequery.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <algorithm>
#include <atomic>

namespace store {

namespace {

// The disk-full message for a store file, from the disk it is on.
QString diskFullOf(const QString& path, const QString& error) {
    // A failed disk lookup passes -1, so only the error text can then mark the disk full.
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    return diskFullMessage(path, error, disk.rootPath(),
                           disk.isValid() ? disk.bytesAvailable() : -1);
}

QString uniqueConnectionName() {
    // Each connection gets its own Qt connection name, con1-1, con1-2 and so on, so several can
    // exist at once; the atomic counter keeps the names distinct across threads.
    static std::atomic<int> counter{0};
    return QStringLiteral("con1-%1").arg(++counter);
}

QString driverFor(StoreLocation::Kind kind) {
    switch (kind) {
    case StoreLocation::Kind::SqliteFile:
        return QStringLiteral("QSQLITE");
    case StoreLocation::Kind::OdbcDataSource:
        return QStringLiteral("QODBC");
    case StoreLocation::Kind::PostgresServer:
        break;
    }
    // Postgres, and any value outside the listed cases, falls through to the PostgreSQL driver.
    return QStringLiteral("QPSQL");
}

} // namespace

QString diskFullMessage(const QString& storeFile, const QString& error, const QString& diskRoot,
                        qint64 bytesLeft) {
    // One mebibyte: with 524288 bytes left the disk counts as full and the message shows 512 KB. A
    // bytesLeft of -1 lets only the error text decide, and the message then shows 0 KB.
    constexpr qint64 room = 1 << 20;
    const bool full = error.contains(QLatin1String("disk is full"), Qt::CaseInsensitive) ||
                      (bytesLeft >= 0 && bytesLeft < room);
    if (!full)
        return {};
    return QStringLiteral("磁盘已满，无法打开收据数据库 %1（磁盘 %2 剩余 %3 KB）")
        .arg(QDir::toNativeSeparators(storeFile), QDir::toNativeSeparators(diskRoot))
        .arg(std::max<qint64>(bytesLeft, 0) / 1024);
}

ReceiptConnection::ReceiptConnection(StoreLocation location)
    : m_location(std::move(location)), m_connectionName(uniqueConnectionName()) {
    // Registers the driver only; the target and options are set in open, so the same connection
    // can be opened, closed and opened again.
    QSqlDatabase::addDatabase(driverFor(m_location.kind), m_connectionName);
}

ReceiptConnection::~ReceiptConnection() {
    // Loops over a copy, so the loop stays valid if abandoning a query unregisters it.
    for (StoreQuery* query : std::vector<StoreQuery*>(m_pendingReads))
        query->abandonFetch();
    // The cached queries are dropped before closing. The local handle goes out of scope before
    // removeDatabase, which Qt expects to find no query or handle still using the connection.
    m_prepared.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase ReceiptConnection::database() const {
    return QSqlDatabase::database(m_connectionName, false);
}

bool ReceiptConnection::isOpen() const {
    return database().isOpen();
}

void ReceiptConnection::close() {
    for (StoreQuery* query : std::vector<StoreQuery*>(m_pendingReads))
        query->abandonFetch();
    m_prepared.clear();
    database().close();
}

QSqlQuery& ReceiptConnection::preparedStatement(const QString& text) {
    const QSqlDatabase db = database();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver handle points to the native connection, so it tells whether the connection was
    // made anew since the cache was filled; a new or absent handle empties the cache.
    const void* on = handle.isValid() ? *static_cast<void* const*>(handle.constData()) : nullptr;
    if (on != m_preparedOn) {
        m_prepared.clear();
        m_preparedOn = on;
    }
    auto found = m_prepared.find(text);
    if (found == m_prepared.end()) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(text))
            throw StoreError(query.lastError().text());
        // A statement that fails to prepare throws and is not cached. std::map keeps the returned
        // reference valid until the cache is cleared.
        found = m_prepared.emplace(text, std::move(query)).first;
    }
    return found->second;
}

void ReceiptConnection::registerPendingRead(StoreQuery* query) {
    // A query already registered is not added twice.
    if (std::find(m_pendingReads.begin(), m_pendingReads.end(), query) == m_pendingReads.end())
        m_pendingReads.push_back(query);
}

void ReceiptConnection::unregisterPendingRead(StoreQuery* query) {
    m_pendingReads.erase(std::remove(m_pendingReads.begin(), m_pendingReads.end(), query),
                         m_pendingReads.end());
}

void ReceiptConnection::finishPendingReads() {
    // A search with a connection of its own keeps its snapshot; nothing waits for it.
    for (StoreQuery* query : std::vector<StoreQuery*>(m_pendingReads))
        if (query->fetchesOnTheConnection())
            query->finishFetch();
}

bool ReceiptConnection::open() {
    QSqlDatabase db = database();
    if (db.isOpen())
        return true;
    // An invalid connection, such as one whose driver failed to load, cannot be opened; its own
    // error text is kept.
    if (!db.isValid()) {
        m_lastError = db.lastError().text();
        return false;
    }
    if (m_location.kind == StoreLocation::Kind::SqliteFile)
        return openSqliteFile(db);
    if (m_location.kind == StoreLocation::Kind::PostgresServer)
        return openServer(db);

    // Qt's ODBC driver turns a bare name into "DSN=<name>". BigInt asks the SQLite ODBC driver
    // for whole numbers of 64 bits (receipt numbers and counters beyond 2147483647); other
    // drivers ignore it.
    db.setDatabaseName(m_location.target + QStringLiteral(";BigInt=1"));
    if (!db.open()) {
        m_lastError = db.lastError().text();
        return false;
    }
    return useStore(db, QStringLiteral("数据源 %1").arg(m_location.target));
}

bool ReceiptConnection::openSqliteFile(QSqlDatabase& db) {
    const QString& path = m_location.target;
    const QString name = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (info.isDir()) {
        m_lastError = QStringLiteral("%1 是一个文件夹，不是收据数据库").arg(name);
        return false;
    }
    // A missing file passes both checks: SQLite creates it and useStore then lays it out.
    if (info.exists() && !info.isReadable()) {
        m_lastError = QStringLiteral("%1 无法读取：没有读取权限").arg(name);
        return false;
    }
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open()) {
        m_lastError = QStringLiteral("%1 无法打开：%2").arg(name, db.lastError().text());
        // When the disk is full, the message naming the disk replaces the general one.
        if (const QString full = diskFullOf(path, db.lastError().text()); !full.isEmpty())
            m_lastError = full;
        return false;
    }
    // The day summaries' triggers run inside each save: their statement journals stay in
    // memory instead of a temporary file opened for every receipt.
    QSqlQuery(db).exec(QStringLiteral("pragma temp_store=memory"));
    return useStore(db, name);
}

bool ReceiptConnection::openServer(QSqlDatabase& db) {
    ServerAddress address;
    if (const QString problem = parseServerUrl(m_location.target, &address); !problem.isEmpty()) {
        m_lastError = problem;
        return false;
    }
    applyServerAddress(db, address);
    const QString name = QStringLiteral("数据库服务器 %1").arg(address.shown);
    if (!db.open()) {
        m_lastError = QStringLiteral("无法连接%1：%2").arg(name, db.lastError().text().trimmed());
        // A server that cannot be reached marks the store lost, which notifies the lost handler.
        setLost(true);
        return false;
    }
    prepareServerSession(db);
    return useStore(db, name);
}

void ReceiptConnection::setLost(bool lost) {
    // The handler is called only on a change, so repeated failures are reported once.
    if (m_lost == lost)
        return;
    m_lost = lost;
    if (m_lostHandler)
        m_lostHandler(lost);
}

ReceiptConnection::Reach ReceiptConnection::checkReachable() {
    if (dialect() != Dialect::Postgres)
        return Reach::Fine;
    QSqlDatabase db = database();
    if (db.isOpen() && QSqlQuery(db).exec(QStringLiteral("select 1")))
        return Reach::Fine;
    close();
    // One new connection at once: a server that came back takes the next statement.
    if (open() && QSqlQuery(database()).exec(QStringLiteral("select 1"))) {
        setLost(false);
        return Reach::Reconnected;
    }
    // When reopening or its probe fails, the connection is closed again so the next statement
    // starts from a fresh open.
    close();
    setLost(true);
    return Reach::Lost;
}

void ReceiptConnection::noteSuccess() {
    setLost(false);
}

bool ReceiptConnection::reconnect() {
    close();
    return open();
}

Dialect ReceiptConnection::dialect() const {
    return m_location.kind == StoreLocation::Kind::PostgresServer ? Dialect::Postgres
                                                                  : Dialect::Sqlite;
}

QString ReceiptConnection::sql(const QString& statement) const {
    return translateStatement(statement, dialect());
}

bool ReceiptConnection::useStore(QSqlDatabase& db, const QString& name) {
    const MigrationOutcome outcome = migrateStore(db, dialect());
    switch (outcome.result) {
    case MigrationOutcome::Ready:
        break;
    case MigrationOutcome::NotAStore:
        // Another program's database, or no database at all, is left exactly as it is.
        db.close();
        m_lastError = QStringLiteral("%1 不是收据数据库：%2").arg(name, outcome.problem);
        return false;
    case MigrationOutcome::Newer:
        db.close();
        m_lastError = newerStoreMessage(name, outcome.version);
        return false;
    case MigrationOutcome::Failed:
        db.close();
        m_lastError = QStringLiteral("%1 无法建立：%2").arg(name, outcome.problem);
        // Only an SQLite file has a disk to check; the disk-full message then replaces the general
        // one.
        if (m_location.kind == StoreLocation::Kind::SqliteFile)
            if (const QString full = diskFullOf(m_location.target, outcome.problem);
                !full.isEmpty())
                m_lastError = full;
        return false;
    }
    // The handler runs only when the migration reports that it laid out the store.
    if (outcome.laidOut && m_storeCreated)
        m_storeCreated();
    return true;
}

} // namespace store
