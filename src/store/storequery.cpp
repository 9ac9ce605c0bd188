#include "store/storequery.h"

#include "store/cursor.h"
#include "store/keyfetch.h"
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
    m_held.reset();
    m_opening = false;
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
    return openPending();
}

qint64 StoreQuery::openPending() {
    m_connection->registerPendingRead(this);
    try {
        fetchFirstRows();
    } catch (...) {
        close();
        throw;
    }
    m_open = true;
    emit resultChanged();
    return m_count >= 0 ? m_count : fetchedRows();
}

qint64 StoreQuery::openWindowed() {
    m_window = std::make_unique<ResultWindow>(m_connection->sql(m_rowsText));
    m_columns = m_window->columns([this](const QString& s) { return openForWindow(s); });
    const std::optional<ApartSource> source = ApartSource::of(m_connection->database());
    if (!source) {
        // No connection of its own to be had (a data source, a store in memory): the keys are
        // read at once on the connection.
        m_pending = Cursor::open(m_connection->database(), m_connection->sql(m_keysText),
                                 Cursor::Reading::OnConnection);
        return openPending();
    }
    KeyFetch::Statements statements;
    statements.keys = m_connection->sql(m_keysText);
    if (!m_totalsText.isEmpty())
        statements.totals = m_connection->sql(m_totalsText);
    statements.countColumns = m_countColumns;
    if (m_counted)
        statements.count = m_connection->sql(countStatement());
    m_fetch = std::make_unique<KeyFetch>(*source, std::move(statements), firstRows);
    connect(m_fetch.get(), &KeyFetch::progressed, this, &StoreQuery::takeFetched);
    m_fetch->start();
    if (m_fetch->waitOpened(m_openMilliseconds)) {
        becomeOpen();
        return m_count >= 0 ? m_count : fetchedRows();
    }
    if (m_fetch->hasFailed()) {
        const QString error = m_fetch->error();
        close();
        throw StoreError(error);
    }
    // Still reading: the result opens from the event loop (opened() or openFailed()).
    m_opening = true;
    return 0;
}

void StoreQuery::becomeOpen() {
    m_opening = false;
    // On an SQLite file the rows are read at one moment from now on (just after the keys'),
    // so that a receipt deleted while the result is shown (a clearing) still shows as it was.
    m_held = HeldSnapshot::open(m_connection->database());
    m_totals = m_fetch->totals();
    m_count = m_fetch->count();
    m_fetch->takeKeys(m_window->keys());
    m_open = true;
    emit resultChanged();
}

void StoreQuery::takeFetched() {
    if (!m_fetch)
        return;
    if (m_opening) {
        if (m_fetch->isOpen()) {
            becomeOpen();
            emit opened();
        } else if (m_fetch->hasFailed()) {
            const QString error = m_fetch->error();
            close();
            emit openFailed(error);
            return;
        } else {
            return;
        }
    }
    const qint64 before = fetchedRows();
    const bool finished = m_fetch->takeKeys(m_window->keys());
    if (fetchedRows() > before)
        emit rowsFetched(before, fetchedRows() - 1);
    if (finished) {
        m_fetch.reset();
        // A fetch that ended part way (the store went away) has fewer keys than counted; an
        // uncounted one learns its count now.
        if (m_count != fetchedRows()) {
            m_count = fetchedRows();
            emit resultChanged();
        }
        emit fetchFinished();
    }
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
QString StoreQuery::countStatement() const {
    static const QRegularExpression finalOrder(
        QStringLiteral(R"(\s+order\s+by\s+[A-Za-z0-9_.]+(\s+(asc|desc))?)"
                       R"((\s*,\s*[A-Za-z0-9_.]+(\s+(asc|desc))?)*\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    QString inner = m_text;
    inner.remove(finalOrder);
    return QStringLiteral("select count(*) from (%1) counted").arg(inner);
}

qint64 StoreQuery::countRows() const {
    return integersAtSameMoment(m_connection->sql(countStatement()))[0];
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
    if (row < fetchedRows())
        return;
    if (m_fetch && !m_opening) {
        m_fetch->waitForKeys(row + 1);
        takeFetched();
        return;
    }
    if (!m_pending)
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

void StoreQuery::waitOpened() {
    if (m_opening && m_fetch) {
        m_fetch->waitOpened(std::numeric_limits<int>::max());
        takeFetched();
    }
}

void StoreQuery::finishFetch() {
    fetchUpTo(std::numeric_limits<qint64>::max() - 1);
}

void StoreQuery::abandonFetch() {
    m_stepTimer.stop();
    m_pending.reset();
    m_fetch.reset();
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
    if (m_held)
        return m_held->read(statement);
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

const KeyList& StoreQuery::allKeys() {
    static const KeyList none;
    if (!m_window)
        return none;
    finishFetch();
    return m_window->keys();
}

QString StoreQuery::rowsStatement() const {
    return m_connection ? m_connection->sql(m_rowsText) : QString();
}

std::optional<ApartSource> StoreQuery::apartSource() const {
    if (!m_connection)
        return std::nullopt;
    return ApartSource::of(m_connection->database());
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
