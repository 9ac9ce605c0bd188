/*
 * Copies a SQLite receipt store into an empty PostgreSQL database within one server transaction.
 * importIntoServer checks the path and target, opens the file read-only through Source and refuses
 * it in sourceRefusal before anything is written. It then opens the server, learning through the
 * store-created handler whether this open laid the store out. copyIntoServer suspends the
 * day-summary triggers and streams each table by COPY through libpq. It rebuilds the summaries,
 * sets counters and id sequences, and checks row counts and exact amount sums against the file
 * before an optional ledger entry and the commit. A store this open laid out is dropped again when
 * the copy fails.
 */
#include "store/importer.h"

#include "store/libpq.h"
#include "store/storedvalues.h"

#include "amounts/money.h"
#include "store/daysummary.h"
#include "store/ledger.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/schema.h"
#include "store/storeerror.h"
#include "store/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <sqlite3.h>

namespace store {

namespace {

// The tables copied, in order: each kind's (keeping their ids), the voids, the reprints, the
// cashiers' accounts and the settlements; the counters are copied apart.
std::vector<QByteArray> copiedTables() {
    // Every store table except tnum, in storeTables' order; tnum is not copied by COPY but updated
    // row by row after the other tables.
    std::vector<QByteArray> tables;
    for (const QString& table : storeTables())
        if (table != QLatin1String("tnum"))
            tables.push_back(table.toLatin1());
    return tables;
}

// The SQLite file, read-only, through SQLite's own interface.
class Source {
public:
    // Without SQLITE_OPEN_CREATE a missing file is not made; sqlite3_open_v2 still gives a handle
    // on failure, which lets sqlite3_errmsg say why.
    explicit Source(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK)
            throw StoreError(
                QStringLiteral("%1 无法打开：%2")
                    .arg(QDir::toNativeSeparators(path), QString::fromUtf8(sqlite3_errmsg(m_db))));
        // A file another program is writing may be locked; steps wait up to the program's own busy
        // timeout before failing.
        sqlite3_busy_timeout(m_db, ReceiptConnection::busyTimeoutMs);
    }
    ~Source() { sqlite3_close(m_db); }

    // The table name is put into the literal as text; callers pass only names from the program's
    // own lists, never one read from the file.
    bool hasTable(const char* table) {
        sqlite3_stmt* statement = prepare(
            QStringLiteral("select count(*) from sqlite_master where type='table' and name='%1'")
                .arg(QLatin1String(table)));
        const bool found =
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return found;
    }

    // Steps a statement; `row` gets each row's values as text, null as nothing.
    void each(const QString& sql,
              const std::function<void(int columns, sqlite3_stmt* statement)>& row) {
        // A loop that ends on anything but SQLITE_DONE throws after finalizing, so a read error
        // midway is never taken for the end of the rows.
        sqlite3_stmt* statement = prepare(sql);
        int result;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW)
            row(sqlite3_column_count(statement), statement);
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE)
            throw StoreError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    // The version of the store's layout.
    int version() {
        int found = 0;
        each(QStringLiteral("pragma user_version"),
             [&found](int, sqlite3_stmt* s) { found = sqlite3_column_int(s, 0); });
        return found;
    }

    QStringList columns(const char* table) {
        QStringList names;
        each(QStringLiteral("select name from pragma_table_info('%1')").arg(QLatin1String(table)),
             [&names](int, sqlite3_stmt* s) {
                 names << QString::fromUtf8(
                     reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
             });
        return names;
    }

private:
    sqlite3_stmt* prepare(const QString& sql) {
        sqlite3_stmt* statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &statement, nullptr) !=
            SQLITE_OK)
            throw StoreError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return statement;
    }
    sqlite3* m_db = nullptr;
};

PGconn* serverHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    // The Qt PostgreSQL driver's handle is checked under both type names it may carry before being
    // read as a PGconn pointer; any other driver's handle is refused.
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        throw StoreError(QStringLiteral("The server connection cannot be used for copying"));
    return *static_cast<PGconn* const*>(handle.data());
}

// A value for PostgreSQL's COPY text format.
void appendCopyValue(QByteArray& line, sqlite3_stmt* statement, int column) {
    // SQL null becomes \N, COPY's mark for null. A float is printed with 15 significant digits by
    // SQLite's own formatter; integers, text and blobs take the text path below.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        line += "\\N";
        return;
    case SQLITE_FLOAT: {
        char text[40];
        sqlite3_snprintf(int(sizeof text), text, "%!.15g",
                         sqlite3_column_double(statement, column));
        line += text;
        return;
    }
    default:
        break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    // COPY's text format reads backslash as an escape, tab as a column end and newline or carriage
    // return as a row end, so each is written escaped: a value a<tab>b goes out as a\tb. Every
    // other byte, UTF-8 included, passes unchanged.
    for (int i = 0; i < size; ++i) {
        switch (text[i]) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += text[i];
        }
    }
}

void serverExec(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw StoreError(query.lastError().text());
}

qint64 serverCount(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        throw StoreError(query.lastError().text());
    return query.value(0).toLongLong();
}

// An identifier quoted for SQL (both dialects): in double quotes, each double quote doubled.
QString quotedName(const QString& name) {
    // For example a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted << quotedName(name);
    return quoted.join(QLatin1Char(','));
}

// Copies the known columns of a table that the file has, never a name the file itself brings.
qint64 copyTable(Source& source, const QSqlDatabase& db, const char* table) {
    // The list follows tableColumns' order and keeps only the columns the file has, matched
    // without regard to case; columns left out get the server's defaults under COPY.
    const QStringList present = source.columns(table);
    QStringList columns;
    for (const QString& column : tableColumns(QLatin1String(table)))
        if (present.contains(column, Qt::CaseInsensitive))
            columns << column;
    const QString list = quotedList(columns);
    PGconn* connection = serverHandle(db);
    // The table name is quoted, as the column list is, so both fit the same statement on the
    // server.
    const QByteArray start = QStringLiteral("copy %1(%2) from stdin")
                                 .arg(quotedName(QLatin1String(table)), list)
                                 .toUtf8();
    PGresult* begun = pq::functions().exec(connection, start.constData());
    // A server ready to receive answers a copy from stdin with PGRES_COPY_IN; any other status
    // means the statement failed, and the result is cleared before the error is read.
    const bool ready = pq::functions().resultStatus(begun) == PGRES_COPY_IN;
    pq::functions().clear(begun);
    if (!ready)
        throw StoreError(QString::fromUtf8(pq::functions().errorMessage(connection)));
    qint64 rows = 0;
    QByteArray chunk;
    // The rows are selected with the same quoted column list, so each line's values line up with
    // the COPY's columns; rowid order sends them in the file's storage order.
    source.each(
        QStringLiteral("select %1 from %2 order by rowid")
            .arg(list, quotedName(QLatin1String(table))),
        [&](int count, sqlite3_stmt* statement) {
            for (int c = 0; c < count; ++c) {
                if (c > 0)
                    chunk += '\t';
                appendCopyValue(chunk, statement, c);
            }
            chunk += '\n';
            ++rows;
            // Lines collect in a chunk that is sent once it passes 1 MiB (1 << 20 bytes), so many
            // short rows go out in a few calls; putCopyData returns 1 when the data is queued.
            if (chunk.size() > (1 << 20)) {
                if (pq::functions().putCopyData(connection, chunk.constData(), int(chunk.size())) !=
                    1)
                    throw StoreError(QString::fromUtf8(pq::functions().errorMessage(connection)));
                chunk.clear();
            }
        });
    // Whatever is left in the last chunk is sent, then putCopyEnd with a null message ends the
    // copy normally rather than aborting it.
    if (!chunk.isEmpty() &&
        pq::functions().putCopyData(connection, chunk.constData(), int(chunk.size())) != 1)
        throw StoreError(QString::fromUtf8(pq::functions().errorMessage(connection)));
    if (pq::functions().putCopyEnd(connection, nullptr) != 1)
        throw StoreError(QString::fromUtf8(pq::functions().errorMessage(connection)));
    // The COPY's outcome arrives as a result after the end. Its error text is taken before clear
    // frees it, and further results are read until none is left, so the connection is ready for
    // the next statement.
    PGresult* ended = pq::functions().getResult(connection);
    const bool ok = pq::functions().resultStatus(ended) == PGRES_COMMAND_OK;
    const QString error = QString::fromUtf8(pq::functions().resultErrorMessage(ended));
    pq::functions().clear(ended);
    while (PGresult* rest = pq::functions().getResult(connection))
        pq::functions().clear(rest);
    if (!ok)
        throw StoreError(error);
    return rows;
}

// The exact sum of every amount column of a receipt table, each stored value read as the
// decimal it prints as; by column.
std::map<QString, amounts::Money> sourceSums(Source& source, const char* table,
                                             const QStringList& amounts) {
    // Each value is read as text and parsed into an exact amount, so a stored 0.1 counts as 0.1
    // and not as its binary value. Nulls have no text and are skipped, and a column holding only
    // nulls gets no entry.
    std::map<QString, amounts::Money> sums;
    source.each(QStringLiteral("select %1 from %2")
                    .arg(amounts.join(QLatin1Char(',')), QLatin1String(table)),
                [&](int count, sqlite3_stmt* statement) {
                    for (int c = 0; c < count; ++c) {
                        const auto* text =
                            reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                        if (text)
                            sums[amounts[c]] =
                                amounts::AddAmounts(sums[amounts[c]], amounts::ParseAmount(text));
                    }
                });
    return sums;
}

QStringList amountColumns(const ReceiptKind& kind) {
    QStringList names;
    // Only stored amount fields count; a field the program does not store has no column to sum.
    for (const ReceiptField& field : kind.fields)
        if (field.isStored() && field.isAmount())
            names << QLatin1String(field.column);
    return names;
}

// Why the file cannot be imported, before anything is written anywhere: a newer program's
// store, a missing table, or a copied table whose columns are not exactly the known ones
// (a name the file brings is never put into a statement).
QString sourceRefusal(Source& source, const QString& name) {
    // A newer program's store may hold what this one would not copy.
    if (const int version = source.version(); version > latestSchemaVersion())
        return newerStoreMessage(name, version);
    // tnum and every kind's table present since layout version 1 must exist; a kind added later
    // may be missing from an older file and is skipped where it is copied.
    std::vector<QByteArray> required{"tnum"};
    for (const ReceiptKind* kind : receiptKinds())
        if (kind->sinceVersion <= 1)
            required.emplace_back(kind->table);
    for (const QByteArray& table : required)
        if (!source.hasTable(table.constData()))
            return QStringLiteral("%1 不是收据数据库：缺少表 %2").arg(name, QLatin1String(table));
    for (const QByteArray& table : copiedTables()) {
        if (!source.hasTable(table.constData()))
            continue; // an older store without voids or reprints
        const QStringList known = tableColumns(QLatin1String(table));
        const QStringList present = source.columns(table.constData());
        // Every column the file has must be one the program knows, so the list copyTable builds
        // from known names never silently leaves data behind; each of firstColumns must in turn be
        // present. Both comparisons ignore case.
        for (const QString& column : present)
            if (!known.contains(column, Qt::CaseInsensitive))
                return QStringLiteral("%1 不能导入：表 %2 有程序不认识的列 %3")
                    .arg(name, QLatin1String(table), column);
        for (const QString& column : firstColumns(QLatin1String(table)))
            if (!present.contains(column, Qt::CaseInsensitive))
                return QStringLiteral("%1 不能导入：表 %2 缺少列 %3")
                    .arg(name, QLatin1String(table), column);
    }
    return {};
}

// The receipt numbers a kind's table holds more than once, as the report names them.
QStringList duplicateNumbers(Source& source, const ReceiptKind& kind) {
    QStringList lines;
    // Receipts are grouped by their number's integer value, so texts such as 7 and 07 count as one
    // number; min(num) names each group by one of its texts, as in 7（2 张）.
    source.each(QStringLiteral("select min(num), count(*) from %1 group by cast(num as integer) "
                               "having count(*)>1 order by cast(num as integer)")
                    .arg(QLatin1String(kind.table)),
                [&lines](int, sqlite3_stmt* s) {
                    lines << QStringLiteral("%1（%2 张）")
                                 .arg(QString::fromUtf8(
                                     reinterpret_cast<const char*>(sqlite3_column_text(s, 0))))
                                 .arg(sqlite3_column_int64(s, 1));
                });
    return lines;
}

// Drops what an open laid out on an empty server database, so a failed import leaves it as
// it was.
void dropLaidOutStore(ReceiptConnection& server) {
    // The copied tables, the summaries with their server functions, tnum, tschema and
    // cashier_number are dropped in one runTogether call; if exists lets it run whatever the
    // failed copy got to.
    QStringList statements;
    for (const QByteArray& table : copiedTables())
        statements << QStringLiteral("drop table if exists %1").arg(QLatin1String(table));
    statements << daySummaryDropStatements(Dialect::Postgres)
               << QStringLiteral("drop table if exists tnum")
               << QStringLiteral("drop table if exists tschema")
               << QStringLiteral("drop function if exists cashier_number(text)");
    runTogether(server, statements);
}

// The import's ledger entry: the file, the rows copied per table, every chain's head.
void noteImport(ReceiptConnection& server, const DeskKey& signer, const QString& file,
                const std::map<QString, qint64>& copied, const QDateTime& deskNow) {
    // The signer's desk is registered first, at the ledger's moment, so the entry below comes from
    // a known desk; a refusal throws and the import's transaction never commits.
    if (const QString refusal =
            registerDesk(server, signer, deskHost(), ledgerMoment(server, deskNow));
        !refusal.isEmpty())
        throw StoreError(refusal);
    // The entry's fields are the file's name, each copied table's row count, then one head.<desk>
    // field per chain head.
    QList<std::pair<QString, QString>> fields{{QStringLiteral("file"), file}};
    for (const auto& [table, rows] : copied)
        fields.append({table, QString::number(rows)});
    for (const auto& [desk, head] : chainHeads(server))
        fields.append({QStringLiteral("head.") + desk, head});
    noteInLedger(server, &signer, eventEntry(QStringLiteral("import"), {}, {}, {}, fields),
                 deskNow);
}

QString copyIntoServer(Source& source, ReceiptConnection& server,
                       const std::function<void(const QString&)>& report, const DeskKey* signer,
                       const QString& file, const QDateTime& deskNow) {
    try {
        // Only the receipt tables are counted: any receipt on the server refuses the import before
        // a transaction is begun, and nothing is written.
        const QSqlDatabase db = server.database();
        qint64 stored = 0;
        for (const ReceiptKind* kind : receiptKinds())
            stored += serverCount(
                db, QStringLiteral("select count(*) from %1").arg(QLatin1String(kind->table)));
        if (stored > 0)
            return QStringLiteral("服务器上的数据库已有收据，不能导入；请用一个空的数据库");
        // Numbers held twice are reported but do not stop the import.
        for (const ReceiptKind* kind : receiptKinds())
            if (const QStringList twice = duplicateNumbers(source, *kind); !twice.isEmpty())
                report(QStringLiteral("%1：重复的票号 %2")
                           .arg(QLatin1String(kind->table), twice.join(QStringLiteral("、"))));

        // Everything from here to the commit runs in this transaction; an exception skips the
        // commit and becomes the message returned below.
        Transaction transaction(server);
        transaction.begin();
        std::map<QString, qint64> copied;
        // The day summaries are made once from the copied rows, not receipt by receipt.
        for (const QString& statement : daySummarySuspend(Dialect::Postgres))
            serverExec(db, statement);
        // A table missing from an older file is skipped and has no entry in copied; operator[] in
        // the check below then gives 0, which matches its empty table on the server.
        for (const QByteArray& name : copiedTables()) {
            const char* table = name.constData();
            if (!source.hasTable(table))
                continue; // an older store without voids or reprints
            copied[QLatin1String(table)] = copyTable(source, db, table);
            report(QStringLiteral("%1：%2 行").arg(QLatin1String(table)).arg(copied[table]));
        }
        // The summaries and number runs are rebuilt once from the copied rows, and the triggers
        // come back, all before the counters are set.
        for (const QString& statement : daySummaryResume(Dialect::Postgres))
            serverExec(db, statement);
        // Each counter takes the file's value by itype; an itype with no row on the server changes
        // nothing.
        source.each(QStringLiteral("select itype, num from tnum"), [&](int, sqlite3_stmt* s) {
            serverExec(db, QStringLiteral("update tnum set num=%1 where itype=%2")
                               .arg(sqlite3_column_int64(s, 1))
                               .arg(sqlite3_column_int(s, 0)));
        });
        // Copied rows keep their ids, so each id sequence is set for the next id to be max(id)+1:
        // a maximum of 120 gives 121 and an empty table 1; false makes the next nextval return
        // exactly that value.
        for (const QByteArray& table : copiedTables())
            serverExec(db, QStringLiteral("select setval(pg_get_serial_sequence('%1','id'), "
                                          "coalesce((select max(id) from %1),0)+1, false)")
                               .arg(QLatin1String(table)));
        // Both sides: the rows of every table, the exact sums of every amount column.
        for (const QByteArray& name : copiedTables()) {
            const char* table = name.constData();
            // Rows the server now holds must equal those sent; a difference throws, and nothing is
            // committed.
            const qint64 rows =
                serverCount(db, QStringLiteral("select count(*) from %1").arg(table));
            if (rows != copied[QLatin1String(table)])
                throw StoreError(QStringLiteral("表 %1 的行数不符：%2 对 %3")
                                     .arg(QLatin1String(table))
                                     .arg(copied[table])
                                     .arg(rows));
        }
        for (const ReceiptKind* kind : receiptKinds()) {
            const char* table = kind->table;
            if (!source.hasTable(table))
                continue;
            const QStringList amounts = amountColumns(*kind);
            const std::map<QString, amounts::Money> sums = sourceSums(source, table, amounts);
            for (const QString& column : amounts) {
                QSqlQuery sum(db);
                if (!sum.exec(QStringLiteral("select coalesce(sum(%1),0)::text from %2")
                                  .arg(column, QLatin1String(table))) ||
                    !sum.next())
                    throw StoreError(sum.lastError().text());
                // The server's sum is cast to text and parsed as the file's values are, so both
                // sides compare as exact amounts; coalesce makes an empty column 0, as a missing
                // entry in sums is.
                const amounts::Money onServer =
                    amounts::ParseAmount(sum.value(0).toString().toStdString());
                const auto found = sums.find(column);
                const amounts::Money inFile = found == sums.end() ? 0 : found->second;
                if (onServer != inFile)
                    throw StoreError(QStringLiteral("%1.%2 的合计不符：%3 对 %4")
                                         .arg(QLatin1String(table), column,
                                              store::moneyText(inFile),
                                              store::moneyText(onServer)));
            }
            report(QStringLiteral("%1：各金额列的合计相符").arg(QLatin1String(table)));
        }
        // The ledger entry is written only with a signer, inside the same transaction, so it
        // commits together with the copied rows.
        if (signer)
            noteImport(server, *signer, file, copied, deskNow);
        transaction.commit();
        return {};
    } catch (const std::exception& failure) {
        return QStringLiteral("导入失败，服务器上没有留下任何数据：%1")
            .arg(QString::fromUtf8(failure.what()));
    }
}

} // namespace

QString importIntoServer(const QString& sqlitePath, ReceiptConnection& server,
                         const std::function<void(const QString&)>& report, const DeskKey* signer,
                         const QDateTime& deskNow) {
    const QString name = QDir::toNativeSeparators(sqlitePath);
    // Checked first, so a missing path is reported by name and never opened.
    if (!QFileInfo(sqlitePath).isFile())
        return QStringLiteral("%1 不存在").arg(name);
    // Only a server store may be the target; the file is not opened otherwise.
    if (server.dialect() != Dialect::Postgres)
        return QStringLiteral("导入的目标必须是数据库服务器（--server）");
    try {
        Source source(sqlitePath);
        if (const QString refusal = sourceRefusal(source, name); !refusal.isEmpty())
            return refusal;
        bool laidOut = false;
        // The handler is set only for this open, and laidOut turns true only when the open itself
        // lays the store out. Clearing it afterwards keeps later opens from writing to this local.
        server.setStoreCreatedHandler([&laidOut] { laidOut = true; });
        const bool opened = server.open();
        server.setStoreCreatedHandler({});
        if (!opened)
            return server.lastError();
        // A null report is replaced by one that does nothing, so the copy can call it without
        // checking.
        const std::function<void(const QString&)> told = report ? report : [](const QString&) {};
        const QString error =
            copyIntoServer(source, server, told, signer, QFileInfo(sqlitePath).fileName(), deskNow);
        // A store that existed before this import is left as it is after a failure; only one this
        // open made is dropped.
        if (!error.isEmpty() && laidOut)
            dropLaidOutStore(server);
        return error;
    } catch (const std::exception& failure) {
        // Failures to open or read the file, thrown by Source before the copy, come back here as
        // their message.
        return QString::fromUtf8(failure.what());
    }
}

} // namespace store
