#include "store/cursor.h"

#include "store/libpq.h"

#include "store/rowstore.h"
#include "store/serveraddress.h"
#include "store/sqlitehandle.h"
#include "store/storeerror.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

namespace store {

namespace {

// Through Qt's query, for any driver.
class QtCursor : public Cursor {
public:
    QtCursor(const QSqlDatabase& db, const QString& statement) : m_query(db) {
        m_query.setForwardOnly(true);
        if (!m_query.exec(statement))
            throw StoreError(m_query.lastError().text());
        if (!m_query.isSelect())
            throw StoreError(QStringLiteral("The statement returns no result set"));
        const QSqlRecord record = m_query.record();
        for (int c = 0; c < record.count(); ++c)
            m_columns << record.fieldName(c);
        m_values.resize(std::size_t(m_columns.size()));
    }

    const QStringList& columns() const override { return m_columns; }

    bool next(RowStore& rows) override {
        if (!m_query.next()) {
            if (m_query.lastError().isValid())
                throw StoreError(m_query.lastError().text());
            return false;
        }
        for (int c = 0; c < m_columns.size(); ++c) {
            const QVariant v = m_query.value(c);
            m_values[std::size_t(c)] = v.isNull() ? QString() : v.toString();
        }
        rows.appendRow(m_values.data());
        return true;
    }

    bool nextKey(qint64& key) override {
        if (!m_query.next()) {
            if (m_query.lastError().isValid())
                throw StoreError(m_query.lastError().text());
            return false;
        }
        key = m_query.value(0).toLongLong();
        return true;
    }

private:
    QSqlQuery m_query;
    QStringList m_columns;
    std::vector<QString> m_values;
};

// Straight on SQLite: each value arrives as the text SQLite gives it and is copied once.
class SqliteCursor : public Cursor {
public:
    // `owned`: the cursor's connection of its own, closed with it; `held`: its read transaction
    // lasts until then (begun before the statement, so it outlives the statement's end).
    SqliteCursor(sqlite3* db, const QString& statement, bool owned = false, bool held = false)
        : m_db(db), m_owned(owned), m_held(owned && held) {
        try {
            if (m_held && sqlite3_exec(m_db, "begin", nullptr, nullptr, nullptr) != SQLITE_OK)
                throw StoreError(QString::fromUtf8(sqlite3_errmsg(m_db)));
            prepare(statement);
        } catch (...) {
            close();
            throw;
        }
    }

    ~SqliteCursor() override { close(); }

    bool sharesConnection() const override { return !m_owned; }

    // On its own connection a count or a sum runs in the read transaction the pending (or
    // held) statement keeps: the same moment of the store.
    std::optional<std::vector<qint64>> integersAtSameMoment(const QString& statement) override {
        if (!m_owned)
            return std::nullopt;
        sqlite3_stmt* read = nullptr;
        const QByteArray sql = statement.toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &read, nullptr) !=
                SQLITE_OK ||
            sqlite3_step(read) != SQLITE_ROW) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(read);
            throw StoreError(error);
        }
        std::vector<qint64> values;
        for (int c = 0; c < sqlite3_column_count(read); ++c)
            values.push_back(sqlite3_column_int64(read, c));
        sqlite3_finalize(read);
        return values;
    }

    std::function<void()> interrupter() override {
        if (!m_owned)
            return {};
        sqlite3* db = m_db;
        return [db] { sqlite3_interrupt(db); };
    }

    bool nextKey(qint64& key) override {
        if (m_state == SQLITE_DONE)
            return false;
        key = sqlite3_column_int64(m_statement, 0);
        m_state = step();
        return true;
    }

private:
    void close() {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        if (m_owned)
            sqlite3_close(m_db);
        m_owned = false;
    }

    void prepare(const QString& statement) {
        sqlite3* db = m_db;
        const QByteArray sql = statement.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_statement, &tail) !=
            SQLITE_OK)
            throw StoreError(QString::fromUtf8(sqlite3_errmsg(db)));
        if (!m_statement)
            throw StoreError(QStringLiteral("The statement is empty"));
        for (; tail && *tail; ++tail) {
            if (*tail != ' ' && *tail != '\t' && *tail != '\n' && *tail != '\r' && *tail != ';')
                throw StoreError(QStringLiteral("Unable to execute multiple statements at a time"));
        }
        const int count = sqlite3_column_count(m_statement);
        if (count == 0)
            throw StoreError(QStringLiteral("The statement returns no result set"));
        for (int c = 0; c < count; ++c)
            m_columns << QString::fromUtf8(sqlite3_column_name(m_statement, c));
        // The first step runs now, so a failing statement fails at once.
        m_state = step();
    }

public:
    const QStringList& columns() const override { return m_columns; }

    bool next(RowStore& rows) override {
        if (m_state == SQLITE_DONE)
            return false;
        rows.beginRow();
        for (int c = 0; c < m_columns.size(); ++c) {
            const int type = sqlite3_column_type(m_statement, c);
            if (type == SQLITE_FLOAT) {
                rows.appendReal(sqlite3_column_double(m_statement, c));
                continue;
            }
            const bool null = type == SQLITE_NULL;
            const auto* text =
                null ? nullptr : reinterpret_cast<const char*>(sqlite3_column_text(m_statement, c));
            const int size = null ? 0 : sqlite3_column_bytes(m_statement, c);
            rows.appendValue(text, std::size_t(size), null);
        }
        rows.endRow();
        m_state = step();
        return true;
    }

private:
    int step() {
        const int result = sqlite3_step(m_statement);
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            throw StoreError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return result;
    }

    sqlite3* m_db;
    bool m_owned;
    bool m_held;
    sqlite3_stmt* m_statement = nullptr;
    QStringList m_columns;
    int m_state = SQLITE_DONE;
};

// A result the server sent whole, read straight from libpq's result: each value copied once,
// as the text the server sent.
class ServerRows {
public:
    explicit ServerRows(QSqlQuery query) : m_query(std::move(query)) {
        const QVariant handle = m_query.result()->handle();
        // Qt names libpq's result type by its struct's name.
        if (qstrcmp(handle.typeName(), "PGresult*") != 0 &&
            qstrcmp(handle.typeName(), "pg_result*") != 0)
            throw StoreError(QStringLiteral("The server's result cannot be read: %1")
                                 .arg(QString::fromLatin1(handle.typeName())));
        m_result = *static_cast<PGresult* const*>(handle.data());
        m_count = m_pq.tupleCount(m_result);
    }

    QStringList columns() const {
        QStringList names;
        const QSqlRecord record = m_query.record();
        for (int c = 0; c < record.count(); ++c)
            names << record.fieldName(c);
        return names;
    }
    int count() const { return m_count; }
    bool atEnd() const { return m_row >= m_count; }

    void next(RowStore& rows, int columns) {
        rows.beginRow();
        for (int c = 0; c < columns; ++c) {
            const bool null = m_pq.getIsNull(m_result, m_row, c);
            rows.appendValue(null ? nullptr : m_pq.getValue(m_result, m_row, c),
                             null ? 0 : std::size_t(m_pq.getLength(m_result, m_row, c)), null);
        }
        rows.endRow();
        ++m_row;
    }

    qint64 nextKey() {
        const qint64 key = m_pq.getIsNull(m_result, m_row, 0)
                               ? 0
                               : std::strtoll(m_pq.getValue(m_result, m_row, 0), nullptr, 10);
        ++m_row;
        return key;
    }

private:
    const pq::Functions& m_pq = pq::functions();
    QSqlQuery m_query;
    PGresult* m_result = nullptr; // owned by m_query
    int m_count = 0;
    int m_row = 0;
};

// On a PostgreSQL server: a connection of its own, a read-only transaction at one snapshot,
// a server-side cursor fetched a batch at a time.
class ServerCursor : public Cursor {
public:
    // `connection`: the desk's connection's name, cloned in the calling thread.
    ServerCursor(const QString& connection, const QString& statement)
        : m_name(QStringLiteral("search-%1").arg(++serial())) {
        {
            QSqlDatabase own = QSqlDatabase::cloneDatabase(connection, m_name);
            if (!own.open()) {
                const QString error = own.lastError().text();
                own = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                throw StoreError(error);
            }
            prepareServerSession(own);
            const QVariant handle = own.driver()->handle();
            if (qstrcmp(handle.typeName(), "PGconn*") == 0)
                m_cancel = m_pq.getCancel(*static_cast<PGconn* const*>(handle.data()));
        }
        run(QStringLiteral("begin isolation level repeatable read read only"));
        run(QStringLiteral("declare cashier_rows no scroll cursor for ") + statement);
        // A first screen's worth at once: with a filter the server would otherwise go on
        // scanning for a whole batch before the first screen shows.
        fetchBatch(firstBatchRows);
        m_columns = m_batch->columns();
    }

    ~ServerCursor() override {
        if (m_cancel)
            m_pq.freeCancel(m_cancel);
        m_batch.reset();
        {
            QSqlDatabase own = QSqlDatabase::database(m_name, false);
            own.rollback();
            own.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    const QStringList& columns() const override { return m_columns; }
    bool sharesConnection() const override { return false; }

    bool next(RowStore& rows) override {
        if (!nextRow())
            return false;
        m_batch->next(rows, int(m_columns.size()));
        return true;
    }

    bool nextKey(qint64& key) override {
        if (!nextRow())
            return false;
        key = m_batch->nextKey();
        return true;
    }

    std::function<void()> interrupter() override {
        if (!m_cancel)
            return {};
        PGcancel* cancel = m_cancel;
        const pq::Functions* pq = &m_pq;
        return [cancel, pq] {
            char error[256];
            pq->cancel(cancel, error, int(sizeof error));
        };
    }

    std::optional<std::vector<qint64>> integersAtSameMoment(const QString& statement) override {
        QSqlQuery read = run(statement);
        if (!read.next())
            throw StoreError(QStringLiteral("The statement returned no row: %1").arg(statement));
        std::vector<qint64> values;
        for (int c = 0; c < read.record().count(); ++c)
            values.push_back(read.value(c).toLongLong());
        return values;
    }

private:
    static constexpr int batchRows = 10000;
    static constexpr int firstBatchRows = 256;

    static int& serial() {
        static int n = 0;
        return n;
    }

    // Whether a row is left, fetching the next batch when this one is read.
    bool nextRow() {
        while (m_batch->atEnd()) {
            if (m_batch->count() < m_asked)
                return false;
            fetchBatch(batchRows);
        }
        return true;
    }

    // Each result is read whole (a batch at most), so that the next statement on the
    // connection, the count among them, never cuts one short.
    QSqlQuery run(const QString& statement) {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.exec(statement))
            throw StoreError(query.lastError().text());
        return query;
    }

    void fetchBatch(int rows) {
        m_batch.reset();
        m_batch = std::make_unique<ServerRows>(
            run(QStringLiteral("fetch forward %1 from cashier_rows").arg(rows)));
        m_asked = rows;
    }

    const pq::Functions& m_pq = pq::functions();
    QString m_name;
    PGcancel* m_cancel = nullptr;
    std::unique_ptr<ServerRows> m_batch;
    int m_asked = 0; // the rows the batch asked for: fewer came at the end
    QStringList m_columns;
};

// A read-only connection of its own to the store file of `handle`, or null (a store in
// memory, a file that cannot be opened again).
sqlite3* readConnection(sqlite3* handle) {
    const char* file = sqlite3_db_filename(handle, "main");
    if (!file || !*file)
        return nullptr;
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(file, &own, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(own);
        return nullptr;
    }
    sqlite3_busy_timeout(own, 5000);
    return own;
}

} // namespace

bool Cursor::nextKey(qint64& key) {
    RowStore row;
    row.reset(int(columns().size()));
    if (!next(row))
        return false;
    key = row.text(0, 0).toLongLong();
    return true;
}

std::unique_ptr<Cursor> Cursor::open(const QSqlDatabase& db, const QString& statement,
                                     Reading reading) {
    const bool apart = reading != Reading::OnConnection;
    if (sqlite3* handle = sqliteHandle(db)) {
        // A search reads through a connection of its own: in write-ahead-log mode it keeps its
        // snapshot while the desk's own saves commit on the main connection, so neither waits
        // for the other.
        if (sqlite3* own = apart ? readConnection(handle) : nullptr)
            return std::make_unique<SqliteCursor>(own, statement, true);
        return std::make_unique<SqliteCursor>(handle, statement);
    }
    if (apart && db.driverName() == QLatin1String("QPSQL"))
        return std::make_unique<ServerCursor>(db.connectionName(), statement);
    return std::make_unique<QtCursor>(db, statement);
}

} // namespace store

namespace store {

std::optional<ApartSource> ApartSource::of(const QSqlDatabase& db) {
    if (sqlite3* handle = sqliteHandle(db)) {
        const char* file = sqlite3_db_filename(handle, "main");
        if (!file || !*file)
            return std::nullopt;
        return ApartSource{QString::fromUtf8(file), QString()};
    }
    if (db.driverName() == QLatin1String("QPSQL"))
        return ApartSource{QString(), db.connectionName()};
    return std::nullopt;
}

std::unique_ptr<HeldSnapshot> HeldSnapshot::open(const QSqlDatabase& db) {
    sqlite3* handle = sqliteHandle(db);
    sqlite3* own = handle ? readConnection(handle) : nullptr;
    if (!own)
        return nullptr;
    // The transaction takes its snapshot at its first read.
    if (sqlite3_exec(own, "begin; select count(*) from sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(own);
        return nullptr;
    }
    return std::unique_ptr<HeldSnapshot>(new HeldSnapshot(own));
}

std::unique_ptr<HeldSnapshot> HeldSnapshot::openFile(const QString& path) {
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &own, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(own, "begin; select count(*) from sqlite_master", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(own));
        sqlite3_close(own);
        throw StoreError(error);
    }
    sqlite3_busy_timeout(own, 5000);
    return std::unique_ptr<HeldSnapshot>(new HeldSnapshot(own));
}

HeldSnapshot::~HeldSnapshot() {
    sqlite3_close(m_db);
}

std::unique_ptr<Cursor> HeldSnapshot::read(const QString& statement) {
    return std::make_unique<SqliteCursor>(m_db, statement);
}

std::unique_ptr<Cursor> Cursor::openApart(const ApartSource& source, const QString& statement) {
    if (!source.serverConnection.isEmpty())
        return std::make_unique<ServerCursor>(source.serverConnection, statement);
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(source.sqliteFile.toUtf8().constData(), &own, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(own));
        sqlite3_close(own);
        throw StoreError(error);
    }
    sqlite3_busy_timeout(own, 5000);
    return std::make_unique<SqliteCursor>(own, statement, true, true);
}

} // namespace store
