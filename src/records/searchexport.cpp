/*
 * Lets an export read a search's rows on a thread of its own, through a connection or snapshot
 * separate from the grid's. readSearchApart copies what the cell reader needs from the query and
 * the model at call time (the keys, the result column of each grid column, the void ids and the
 * marks), so later changes to the grid do not reach the export. The reader opens blocks as it
 * goes, done lets them go, and readError tells the first failure.
 */
#include "records/searchexport.h"

#include "records/resultmodel.h"
#include "store/cursor.h"
#include "store/resultwindow.h"
#include "store/serveraddress.h"
#include "store/storeerror.h"
#include "store/storequery.h"

#include <QSqlError>
#include <atomic>

namespace records {

namespace {

// What the export's thread reads with; made and let go on that thread.
struct ApartRows {
    ApartRows(store::ApartSource source, const QString& rowsStatement)
        : source(std::move(source)), window(rowsStatement) {}

    std::unique_ptr<store::Cursor> open(const QString& statement) {
        if (!source.sqliteFile.isEmpty()) {
            if (!held)
                held = store::HeldSnapshot::openFile(source.sqliteFile);
            return held->read(statement);
        }
        if (connection.isEmpty()) {
            // Each export clones the server connection under a name of its own; the counter is
            // atomic because it is read on export threads.
            static std::atomic<int> serial{0};
            connection = QStringLiteral("export-%1").arg(++serial);
            QSqlDatabase db = QSqlDatabase::cloneDatabase(source.serverConnection, connection);
            // A failed open throws; the cell reader catches it, keeps its text and reads no more.
            if (!db.open())
                throw store::StoreError(db.lastError().text());
            store::prepareServerSession(db);
        }
        return store::Cursor::open(QSqlDatabase::database(connection, false), statement,
                                   store::Cursor::Reading::OnConnection);
    }

    void release() {
        held.reset();
        // A SQLite snapshot leaves no named connection to remove.
        if (connection.isEmpty())
            return;
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
        connection.clear();
    }

    store::ApartSource source;
    store::ResultWindow window;
    std::unique_ptr<store::HeldSnapshot> held;
    QString connection;
    QList<int> fields;
    QSet<qint64> voids;
    QHash<qint64, QString> marks;
    QString error; // why a block could not be read
};

} // namespace

bool readSearchApart(ExportTable& table, store::StoreQuery& results, const ResultModel& model,
                     int statusColumn) {
    const std::optional<store::ApartSource> source = results.apartSource();
    // Without an apart source nothing is set on the table, and the caller learns it from false.
    if (!source)
        return false;
    auto rows = std::make_shared<ApartRows>(*source, results.rowsStatement());
    rows->window.keys() = results.allKeys();
    for (int c = 0; c < statusColumn; ++c)
        rows->fields << model.fieldOf(c);
    rows->voids = model.voids();
    rows->marks = model.marks();
    table.anyThread = true;
    table.cell = [rows, statusColumn](qint64 row, int column, std::string& scratch) {
        const qint64 key = rows->window.keys().at(row);
        if (column == statusColumn)
            return textCell(rows->voids.contains(key) ? ResultModel::voidMark
                                                      : rows->marks.value(key),
                            scratch);
        const int field = rows->fields.value(column, -1);
        // After the first failure every later cell is blank, so one failing read is not repeated
        // for each cell.
        if (field < 0 || !rows->error.isEmpty())
            return ExportCell{};
        try {
            const auto [stored, at] = rows->window.locate(
                row, [&rows](const QString& statement) { return rows->open(statement); });
            if (!stored)
                return ExportCell{};
            return ExportCell{stored->utf8(at, field, scratch), stored->real(at, field)};
        } catch (const std::exception& e) {
            rows->error = QString::fromUtf8(e.what());
            return ExportCell{};
        }
    };
    table.done = [rows] { rows->release(); };
    // Read after the thread ended (or on it, between two cells).
    table.readError = [rows] { return rows->error; };
    return true;
}

} // namespace records
