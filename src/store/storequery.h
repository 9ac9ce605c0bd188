#pragma once

#include "store/cursor.h"
#include "store/resultwindow.h"
#include "store/rowstore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <vector>

namespace store {

class Cursor;
class HeldSnapshot;
class KeyFetch;
class ReceiptConnection;

// A query object on the receipt store (qry_Tmp, adomz, adozy). Opening it runs a select and
// keeps its result on the client side: the row count is exact from the moment it opens, the
// rows stay as they were fetched until the query is closed or opened again, and the current
// row starts on the first one. Running a command keeps no rows.
//
// A query that fetches in steps fetches its first rows and the exact count
// at once and the rest from the event loop, a few milliseconds at a time, so a result of a
// million rows shows at once and the window stays responsive. The rows are those of the one
// moment the statement started: the cursor reads through a connection of its own (an SQLite
// file's or a server's), holding its snapshot while the desk's own saves commit, and the count
// is taken in that snapshot; where it must share the main connection (a data source), any
// command there first completes the fetch. value() of a row not fetched yet fetches up to it
// on the spot; fetchedValue() does not wait.
//
// A windowed query (a search grid's) holds only what is shown: the keys of its rows are read
// with its count and totals on a thread of its own (KeyFetch: one snapshot of the store, on a
// connection of its own), and the rows themselves a block at a time by their keys on the
// desk's connection as the grid comes to them (ResultWindow; receipts are never changed in
// place, a void or a refund being a row of its own) — on an SQLite file through a read
// transaction of its own begun as the keys came, so that a receipt deleted meanwhile still
// reads as it was (on a server such a transaction would hold the tables against every change
// of their layout, another desk's upgrade or a clearing, for as long as a result is shown). open()
// waits a moment for the first keys and the totals; a search that takes longer opens from the event
// loop (isOpening(), then opened() or openFailed()), so that the window stays live and close()
// cancels it. Where no connection of its own can be had (a data source) the keys are read at once
// on the desk's.
//
// execute() and open() throw StoreError on any failure; runSql turns that into -2.
class StoreQuery : public QObject {
    Q_OBJECT
public:
    enum class Fetch { All, InSteps, Windowed };

    explicit StoreQuery(const QString& name, ReceiptConnection* connection = nullptr,
                        QObject* parent = nullptr);
    ~StoreQuery() override;

    ReceiptConnection* connection() const { return m_connection; }
    void attach(ReceiptConnection* connection) { m_connection = connection; }

    void setFetchMode(Fetch mode) { m_mode = mode; }
    // How long one step of a fetch in steps may hold the event loop (12 ms unless set): short
    // steps while nobody watches the rows arrive keep every other moment of the desk quick.
    void setStepMilliseconds(int milliseconds) { m_stepMilliseconds = std::max(1, milliseconds); }
    // A query fetching in steps (or windowed) counts its rows at once unless told not to (its
    // count is not needed at once); uncounted, rowCount() is -1 until the fetch ends.
    void setCounted(bool counted) { m_counted = counted; }

    // A statement (in the program's dialect) whose one row of whole numbers open() reads with
    // the result, at the same moment of the store: a search's totals line, summed by the store
    // over the same filter instead of tallied from fetched rows. totals() holds its values
    // while the result is open (empty without a statement).
    // `countColumns`, when given, are the totals whose sum is the result's row count (a search's
    // receipts not void and void ones): the count is then taken from them instead of a count
    // statement of its own, one pass over the rows instead of two.
    void setTotalsStatement(const QString& statement, std::vector<int> countColumns = {}) {
        m_totalsText = statement;
        m_countColumns = std::move(countColumns);
    }
    const std::vector<qint64>& totals() const { return m_totals; }

    // What a windowed query runs besides its text: the statement listing the keys of the
    // result's rows in its order (the text's filter and order), and the statement giving the
    // rows of given keys (its first %1 takes them, separated by commas), with the text's
    // columns and last the key. The text itself gives the count where no totals do.
    void setWindowStatements(const QString& keysText, const QString& rowsText) {
        m_keysText = keysText;
        m_rowsText = rowsText;
    }
    // The key of a row of a windowed result, fetching keys up to it; -1 for no such row.
    qint64 keyAt(qint64 row);
    // The same without waiting: -1 for a row whose key has not arrived yet.
    qint64 fetchedKeyAt(qint64 row) const;
    // The row of a key in a windowed result (after fetching every key), -1 when it is not
    // among them.
    qint64 rowOfKey(qint64 key);
    // What reads a windowed result's rows elsewhere (an export on a thread of its own): every
    // key (fetched first), the rows statement in the store's dialect, and where the store can
    // be read apart (nothing: only on the desk's connection).
    const KeyList& allKeys();
    QString rowsStatement() const;
    std::optional<ApartSource> apartSource() const;

    void close();
    bool isOpen() const { return m_open; }

    void setText(const QString& text) { m_text = text; }
    const QString& text() const { return m_text; }

    // Runs the text as a command; returns the rows it affected.
    qint64 execute();
    // Runs the text as a select; returns the exact row count.
    qint64 open();

    qint64 rowCount() const { return m_count; }
    int columnCount() const { return int(m_columns.size()); }
    // The column of that name (ignoring case), -1 when there is none.
    int columnIndex(const QString& name) const;

    // A value as the store returned it, as text; a null value, or a row or column outside the
    // result, is a null QVariant. Reading a windowed result's row may run a statement; its
    // failure throws StoreError (not so fetchedValue: it then gives a null QVariant).
    QVariant value(qint64 row, int column);
    QString textAt(qint64 row, int column);
    // The same as UTF-8 without a copy (see RowStore::utf8), fetching on the spot.
    std::string_view utf8At(qint64 row, int column, std::string& scratch);
    // A value kept as a binary real, fetching on the spot; nothing for any other value.
    std::optional<double> realAt(qint64 row, int column);
    // The same without waiting: a row the fetch has not reached yet gives a null QVariant
    // (rowsFetched() tells when it arrives).
    QVariant fetchedValue(qint64 row, int column);

    // The current row, -1 when the query holds no row.
    qint64 currentRow() const { return m_count > 0 ? 0 : -1; }
    // The named column of the current row as text. Empty when there is no current row or the
    // value is null; an unknown column is an error.
    QString fieldText(const QString& column);

    bool isFetching() const { return m_pending != nullptr || m_fetch != nullptr; }
    // A windowed query still reading its first keys and totals in the background.
    bool isOpening() const { return m_opening; }
    // How long open() waits for a windowed result before letting it open from the event loop
    // (45 ms unless set: a turn of the event loop the cashier does not feel).
    void setOpenMilliseconds(int milliseconds) { m_openMilliseconds = std::max(0, milliseconds); }
    // Waits for a windowed result that is opening to open or fail (a caller with nothing to
    // show meanwhile: an export, a bench).
    void waitOpened();
    // Whether a fetch in progress reads through the connection's own (so that a command there
    // must complete it first).
    bool fetchesOnTheConnection() const;
    // The rows fetched so far (of a windowed query: the keys).
    qint64 fetchedRows() const { return m_window ? m_window->keys().size() : m_rows.rowCount(); }
    // Fetches on the spot every row up to `row`.
    void fetchUpTo(qint64 row);
    // Completes a fetch in progress.
    void finishFetch();
    // Drops a fetch in progress without its remaining rows (the connection is going away).
    void abandonFetch();

    std::size_t bytesUsed() const {
        return m_rows.bytesUsed() + (m_window ? m_window->bytesUsed() : 0);
    }

    static constexpr int firstRows = 200;

signals:
    // The result changed: the query was closed or opened on new rows.
    void resultChanged();
    // Rows first to last (inclusive) have arrived by a step of the fetch.
    void rowsFetched(qint64 first, qint64 last);
    // A fetch in steps has all its rows.
    void fetchFinished();
    // A windowed result that opened from the event loop is open (resultChanged came first).
    void opened();
    // A windowed result that was opening failed; the query is closed.
    void openFailed(const QString& error);

private:
    void requireOpenConnection() const;
    qint64 openWindowed();
    // Fetches the first rows of the pending cursor and opens the result on them.
    qint64 openPending();
    void becomeOpen();
    // Takes what the key fetch has read: the opening, keys, its end.
    void takeFetched();
    QString countStatement() const;
    void fetchFirstRows();
    // The store and its row holding result row `row`, fetching up to it when `wait`;
    // {nullptr, -1} for a row outside the result, not fetched yet or gone from the store.
    std::pair<const RowStore*, qint64> storedRow(qint64 row, bool wait);
    // A statement for a window's rows, on the connection.
    std::unique_ptr<Cursor> openForWindow(const QString& statement);
    qint64 countRows() const;
    // The first row of whole numbers of a statement in the store's dialect, at the moment of
    // the pending result where the cursor can tell it, else on the connection.
    std::vector<qint64> integersAtSameMoment(const QString& statement) const;
    bool fetchRows(qint64 limit, int milliseconds);
    void fetchStep();
    void endFetch();

    ReceiptConnection* m_connection;
    Fetch m_mode = Fetch::All;
    int m_stepMilliseconds = 12;
    bool m_counted = true;
    QString m_text;
    bool m_open = false;
    QStringList m_columns;
    RowStore m_rows;
    qint64 m_count = 0;
    QString m_totalsText;
    std::vector<qint64> m_totals;
    std::vector<int> m_countColumns;
    std::unique_ptr<Cursor> m_pending;
    QTimer m_stepTimer;
    QString m_keysText;
    QString m_rowsText;
    std::unique_ptr<ResultWindow> m_window;
    std::unique_ptr<KeyFetch> m_fetch;
    std::unique_ptr<HeldSnapshot> m_held; // where the window's rows are read on an SQLite file
    bool m_opening = false;
    int m_openMilliseconds = 45;
};

} // namespace store
