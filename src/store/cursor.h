#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace store {

class RowStore;

// Where a result can be read apart from the store's main connection, from any thread: an SQLite
// file through a read-only connection of its own, or a server through a clone of the desk's
// connection made in the reading thread.
struct ApartSource {
    QString sqliteFile;
    QString serverConnection; // the desk's connection's name
    // The source of the store `db` reaches; nothing where a result can only be read on its
    // connection (a data source, a store in memory).
    static std::optional<ApartSource> of(const QSqlDatabase& db);
};

// A running select, stepped row by row into a RowStore. Every failure throws StoreError.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const QStringList& columns() const = 0;
    // Appends the next row to `rows`; false at the end of the result.
    virtual bool next(RowStore& rows) = 0;
    // Whether the cursor reads through the store's main connection, so that a statement there
    // must first complete it; a cursor on a connection of its own keeps its snapshot apart.
    virtual bool sharesConnection() const { return true; }
    // The first row of `statement` (a statement in the store's dialect whose columns are
    // whole numbers: a count, sums of fen) read at the same moment of the store as this
    // cursor's, where the cursor can; nothing where the caller reads on the connection
    // (SQLite: the pending statement holds its snapshot there). A null value reads 0.
    virtual std::optional<std::vector<qint64>> integersAtSameMoment(const QString& statement) {
        Q_UNUSED(statement);
        return std::nullopt;
    }
    // A function that stops the statement running on the cursor's connection, safe to call from
    // another thread while the cursor's own thread steps it (which then fails); none where the
    // cursor reads on the store's main connection.
    virtual std::function<void()> interrupter() { return {}; }
    // The next row's first value as a whole number (a key); false at the end of the result.
    virtual bool nextKey(qint64& key);

    // How a result is read: apart, through a connection of the cursor's own (a search fetched
    // in steps keeps its snapshot while the desk's saves commit), or on the store's main
    // connection (a result read whole at once: no connection to open for it).
    enum class Reading { Apart, OnConnection };

    // Runs `statement`: straight on SQLite's own statement interface when the connection is
    // Qt's SQLite driver (several times faster for large results); apart on a PostgreSQL
    // server, in one read-only snapshot, fetching a batch of rows at a time from a server-side
    // cursor, so that a search holds no more than it has fetched and never delays a statement
    // on the main connection; through Qt's query otherwise. A statement that returns no rows
    // throws; so does one that is not a single statement.
    static std::unique_ptr<Cursor> open(const QSqlDatabase& db, const QString& statement,
                                        Reading reading = Reading::Apart);
    // Runs `statement` apart at `source`, in the calling thread (a thread of its own reading a
    // search's keys), its snapshot held until the cursor is destroyed (so that statements run
    // on it later, integersAtSameMoment, see the same moment also after its last row).
    static std::unique_ptr<Cursor> openApart(const ApartSource& source, const QString& statement);
};

// A read-only connection of its own to an SQLite file, holding one read transaction from its
// making until it is destroyed: what is read through it is the store of that moment, whatever
// the desks write meanwhile (a reader delays no writer in write-ahead-log mode).
class HeldSnapshot {
public:
    // Null where no such connection can be had (not an SQLite file; a store in memory).
    static std::unique_ptr<HeldSnapshot> open(const QSqlDatabase& db);
    // The same on the file at `path` (from any thread); throws StoreError when it cannot.
    static std::unique_ptr<HeldSnapshot> openFile(const QString& path);
    ~HeldSnapshot();
    HeldSnapshot(const HeldSnapshot&) = delete;
    HeldSnapshot& operator=(const HeldSnapshot&) = delete;

    // A statement's rows at the snapshot's moment; the cursor must go before the snapshot.
    std::unique_ptr<Cursor> read(const QString& statement);

private:
    explicit HeldSnapshot(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
};

} // namespace store
