#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace store {

class RowStore;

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
    // Runs `statement` at the same moment of the store as this cursor, on its connection, for
    // its rows to be read at once; null where the cursor cannot (it reads on the store's main
    // connection, or its own went away with its snapshot released). The result must be read
    // and dropped before this cursor is stepped again or destroyed.
    virtual std::unique_ptr<Cursor> openAtSameMoment(const QString& statement) {
        Q_UNUSED(statement);
        return nullptr;
    }
    // Whether the cursor holds its snapshot beyond its last row (Reading::Held on an SQLite
    // file, where a reader delays no writer). A server's snapshot ends with its statement: a
    // transaction held there would hold its tables against every change of their layout
    // (another desk's upgrade, a clearing, a restore) for as long as a result is shown.
    virtual bool holdsSnapshot() const { return false; }
    // The next row's first value as a whole number (a key); false at the end of the result.
    virtual bool nextKey(qint64& key);

    // How a result is read: apart, through a connection of the cursor's own (a search fetched
    // in steps keeps its snapshot while the desk's saves commit), or on the store's main
    // connection (a result read whole at once: no connection to open for it).
    // Held: apart, and where it costs nobody (holdsSnapshot) the snapshot is kept until the
    // cursor is destroyed, also after its last row, for openAtSameMoment (a search reading a
    // window of rows at a time).
    enum class Reading { Apart, OnConnection, Held };

    // Runs `statement`: straight on SQLite's own statement interface when the connection is
    // Qt's SQLite driver (several times faster for large results); apart on a PostgreSQL
    // server, in one read-only snapshot, fetching a batch of rows at a time from a server-side
    // cursor, so that a search holds no more than it has fetched and never delays a statement
    // on the main connection; through Qt's query otherwise. A statement that returns no rows
    // throws; so does one that is not a single statement.
    static std::unique_ptr<Cursor> open(const QSqlDatabase& db, const QString& statement,
                                        Reading reading = Reading::Apart);
};

} // namespace store
