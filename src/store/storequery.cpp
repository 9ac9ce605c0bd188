#include "store/storequery.h"

#include "store/cursor.h"
#include "store/receiptconnection.h"
#include "store/storeerror.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <limits>

namespace store {

StoreQuery::StoreQuery(const QString& name, ReceiptConnection* connection, QObject* parent)
    : QObject(parent), m_connection(connection) {
    setObjectName(name);
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setInterval(0);
    connect(&m_stepTimer, &QTimer::timeout, this, &StoreQuery::fetchStep);
}

StoreQuery::~StoreQuery() {
    abandonFetch();
}

void StoreQuery::close() {
    const bool hadResult = m_open;
    abandonFetch();
    m_open = false;
    m_columns.clear();
    m_rows.reset(0);
    m_count = 0;
    m_totals.clear();
    m_window.reset();
    m_snapshotLost = false;
    if (hadResult)
        emit resultChanged();
}

void StoreQuery::requireOpenConnection() const {
    if (!m_connection)
        throw StoreError(QStringLiteral("Query %1 has no connection").arg(objectName()));
    if (!m_connection->open())
        throw StoreError(m_connection->lastError());
}

qint64 StoreQuery::execute() {
    close();
    requireOpenConnection();
    // A command must not change rows that a search is still fetching.
    m_connection->finishPendingReads();
    QSqlQuery query(m_connection->database());
    query.setForwardOnly(true);
    if (!query.exec(m_connection->sql(m_text)))
        throw StoreError(query.lastError().text());
    if (query.isSelect())
        return 0;
    // A driver that cannot tell the count reports -1; the statement did run.
    return std::max(0, query.numRowsAffected());
}

qint64 StoreQuery::open() {
    close();
    requireOpenConnection();
    if (m_mode == Fetch::Windowed)
        return openWindowed();
    // Fetched in steps, a search reads apart; a result read whole at once reads on the
    // connection, with no connection to open for it.
    m_pending = Cursor::open(m_connection->database(), m_connection->sql(m_text),
                             m_mode == Fetch::InSteps ? Cursor::Reading::Apart
                                                      : Cursor::Reading::OnConnection);
    m_columns = m_pending->columns();
    m_rows.reset(int(m_columns.size()));
    m_connection->registerPendingRead(this);
    try {
        fetchFirstRows();
    } catch (...) {
        close();
        throw;
    }
    m_open = true;
    emit resultChanged();
    return m_count >= 0 ? m_count : m_rows.rowCount();
}

qint64 StoreQuery::openWindowed() {
    m_window = std::make_unique<ResultWindow>(m_connection->sql(m_rowsText));
    // The keys are read apart with the snapshot held for the rows read later.
    m_pending = Cursor::open(m_connection->database(), m_connection->sql(m_keysText),
                             Cursor::Reading::Held);
    m_connection->registerPendingRead(this);
    try {
        fetchFirstRows();
        m_columns = m_window->columns(
            [this](const QString& statement) { return openForWindow(statement); });
    } catch (...) {
        close();
        throw;
    }
    m_open = true;
    emit resultChanged();
    return m_count >= 0 ? m_count : fetchedRows();
}

void StoreQuery::fetchFirstRows() {
    // Keys read through the store's main connection are all read at once: a window's rows are
    // read there too, between two steps of the fetch.
    const bool inSteps =
        m_mode == Fetch::InSteps || (m_mode == Fetch::Windowed && !m_pending->sharesConnection());
    const bool more = fetchRows(inSteps ? firstRows : -1, -1);
    // The totals, like the count, are read while the statement is pending: the same snapshot
    // (a result whole in its first rows has ended its own; the totals follow at once).
    if (!m_totalsText.isEmpty())
        m_totals = integersAtSameMoment(m_connection->sql(m_totalsText));
    if (!more) {
        // The whole result is here.
        m_count = fetchedRows();
        endFetch();
        return;
    }
    // More rows follow. The count runs while the statement is pending, on the same snapshot
    // of the store; a query that goes uncounted learns its count at the end.
    if (!m_counted) {
        m_count = -1;
    } else if (!m_totals.empty() && !m_countColumns.empty()) {
        m_count = 0;
        for (int column : m_countColumns)
            m_count += m_totals.at(std::size_t(column));
    } else {
        m_count = countRows();
    }
    if (m_count > 0 && !m_window)
        m_rows.reserveRows(m_count);
    m_stepTimer.start();
}

// The exact row count of the text, without its final ORDER BY, which changes no count and
// would only make the store compute every column of every row.
qint64 StoreQuery::countRows() const {
    static const QRegularExpression finalOrder(
        QStringLiteral(R"(\s+order\s+by\s+[A-Za-z0-9_.]+(\s+(asc|desc))?)"
                       R"((\s*,\s*[A-Za-z0-9_.]+(\s+(asc|desc))?)*\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    QString inner = m_text;
    inner.remove(finalOrder);
    return integersAtSameMoment(
        m_connection->sql(QStringLiteral("select count(*) from (%1) counted").arg(inner)))[0];
}

std::vector<qint64> StoreQuery::integersAtSameMoment(const QString& statement) const {
    if (m_pending)
        if (std::optional<std::vector<qint64>> values = m_pending->integersAtSameMoment(statement))
            return std::move(*values);
    auto read = Cursor::open(m_connection->database(), statement, Cursor::Reading::OnConnection);
    RowStore result;
    result.reset(int(read->columns().size()));
    if (!read->next(result))
        throw StoreError(QStringLiteral("The statement returned no row: %1").arg(statement));
    std::vector<qint64> values;
    for (int c = 0; c < int(read->columns().size()); ++c)
        values.push_back(result.text(0, c).toLongLong());
    return values;
}

// Fetches up to `limit` rows in all (-1: no limit) for at most `milliseconds` (-1: no
// limit). Returns whether rows remain to be fetched.
bool StoreQuery::fetchRows(qint64 limit, int milliseconds) {
    if (!m_pending)
        return false;
    QElapsedTimer clock;
    clock.start();
    if (m_window) {
        KeyList& keys = m_window->keys();
        qint64 key = 0;
        while (limit < 0 || keys.size() < limit) {
            if (!m_pending->nextKey(key))
                return false;
            keys.append(key);
            if (milliseconds >= 0 && (keys.size() & 4095) == 0 && clock.elapsed() >= milliseconds)
                return true;
        }
        return true;
    }
    while (limit < 0 || m_rows.rowCount() < limit) {
        if (!m_pending->next(m_rows))
            return false;
        if (milliseconds >= 0 && (m_rows.rowCount() & 255) == 0 && clock.elapsed() >= milliseconds)
            return true;
    }
    return true;
}

void StoreQuery::fetchStep() {
    if (!m_pending)
        return;
    // Runs from the event loop: a failure part way ends the fetch with the rows it has.
    const qint64 before = fetchedRows();
    bool more = false;
    try {
        more = fetchRows(-1, m_stepMilliseconds);
    } catch (...) {
    }
    if (fetchedRows() > before)
        emit rowsFetched(before, fetchedRows() - 1);
    if (more)
        m_stepTimer.start();
    else
        endFetch();
}

void StoreQuery::endFetch() {
    const bool wasPending = m_pending != nullptr;
    m_stepTimer.stop();
    // A windowed result keeps its snapshot for its rows where that costs nobody.
    if (m_window && m_pending && m_pending->holdsSnapshot())
        m_snapshot = std::move(m_pending);
    m_pending.reset();
    if (m_connection)
        m_connection->unregisterPendingRead(this);
    if (!wasPending)
        return;
    m_rows.finish();
    // A fetch that failed part way (the store went away) leaves fewer rows than counted.
    if (fetchedRows() != m_count) {
        m_count = fetchedRows();
        emit resultChanged();
    }
    if (m_mode == Fetch::InSteps)
        emit fetchFinished();
}

void StoreQuery::fetchUpTo(qint64 row) {
    if (row < fetchedRows() || !m_pending)
        return;
    const qint64 before = fetchedRows();
    bool more = false;
    try {
        more = fetchRows(row + 1, -1);
    } catch (...) {
    }
    if (fetchedRows() > before)
        emit rowsFetched(before, fetchedRows() - 1);
    if (!more)
        endFetch();
}

void StoreQuery::finishFetch() {
    fetchUpTo(std::numeric_limits<qint64>::max() - 1);
}

void StoreQuery::abandonFetch() {
    m_stepTimer.stop();
    m_pending.reset();
    m_snapshot.reset();
    if (m_connection)
        m_connection->unregisterPendingRead(this);
}

bool StoreQuery::fetchesOnTheConnection() const {
    return m_pending && m_pending->sharesConnection();
}

int StoreQuery::columnIndex(const QString& name) const {
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

std::unique_ptr<Cursor> StoreQuery::openForWindow(const QString& statement) {
    if (Cursor* snapshot = m_pending ? m_pending.get() : m_snapshot.get();
        snapshot && !m_snapshotLost) {
        try {
            if (std::unique_ptr<Cursor> read = snapshot->openAtSameMoment(statement))
                return read;
        } catch (const StoreError&) {
            // The snapshot's connection went away (a server that failed over): the receipts
            // of the keys are read from the store as it is now.
            m_snapshotLost = true;
        }
    }
    requireOpenConnection();
    return Cursor::open(m_connection->database(), statement, Cursor::Reading::OnConnection);
}

std::pair<const RowStore*, qint64> StoreQuery::storedRow(qint64 row, bool wait) {
    if (row < 0 || (m_count >= 0 && row >= m_count))
        return {nullptr, -1};
    if (wait)
        fetchUpTo(row);
    if (!m_window)
        return row < m_rows.rowCount() ? std::pair<const RowStore*, qint64>{&m_rows, row}
                                       : std::pair<const RowStore*, qint64>{nullptr, -1};
    if (row >= m_window->keys().size())
        return {nullptr, -1};
    return m_window->locate(row,
                            [this](const QString& statement) { return openForWindow(statement); });
}

qint64 StoreQuery::keyAt(qint64 row) {
    if (!m_window || row < 0 || (m_count >= 0 && row >= m_count))
        return -1;
    fetchUpTo(row);
    return fetchedKeyAt(row);
}

qint64 StoreQuery::fetchedKeyAt(qint64 row) const {
    if (!m_window || row < 0 || row >= m_window->keys().size())
        return -1;
    return m_window->keys().at(row);
}

qint64 StoreQuery::rowOfKey(qint64 key) {
    if (!m_window)
        return -1;
    finishFetch();
    return m_window->keys().rowOf(key);
}

QString StoreQuery::textAt(qint64 row, int column) {
    const auto [rows, at] = storedRow(row, true);
    return rows ? rows->text(at, column) : QString();
}

std::string_view StoreQuery::utf8At(qint64 row, int column, std::string& scratch) {
    const auto [rows, at] = storedRow(row, true);
    return rows ? rows->utf8(at, column, scratch) : std::string_view();
}

std::optional<double> StoreQuery::realAt(qint64 row, int column) {
    const auto [rows, at] = storedRow(row, true);
    return rows ? rows->real(at, column) : std::nullopt;
}

QVariant StoreQuery::value(qint64 row, int column) {
    if (column < 0 || column >= columnCount())
        return {};
    const auto [rows, at] = storedRow(row, true);
    if (!rows || rows->isNull(at, column))
        return {};
    return rows->text(at, column);
}

QVariant StoreQuery::fetchedValue(qint64 row, int column) {
    if (column < 0 || column >= columnCount())
        return {};
    try {
        const auto [rows, at] = storedRow(row, false);
        if (!rows || rows->isNull(at, column))
            return {};
        return rows->text(at, column);
    } catch (const std::exception&) {
        // A row that cannot be read now shows blank; the next paint asks again.
        return {};
    }
}

QString StoreQuery::fieldText(const QString& column) {
    const int index = columnIndex(column);
    if (index < 0)
        throw StoreError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), column));
    return textAt(currentRow(), index);
}

} // namespace store
