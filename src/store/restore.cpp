#include "store/restore.h"

#include "store/daysummary.h"
#include "store/ledger.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/schema.h"
#include "store/sqlitehandle.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <map>
#include <sqlite3.h>

namespace store {

namespace {

// The mark beside a store file while a desk restores it.
QString restoringMark(const StoreLocation& location) {
    return location.target + QStringLiteral(".restoring");
}

class Statement {
public:
    Statement(sqlite3* db, const QString& sql) : m_db(db) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) !=
            SQLITE_OK)
            throw StoreError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The next row; false at the end. Throws on failure.
    bool step() {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result == SQLITE_DONE)
            return false;
        throw StoreError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    sqlite3_stmt* get() const { return m_statement; }
    QString text(int column) const {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return value ? QString::fromUtf8(value) : QString();
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

void exec(sqlite3* db, const QString& sql) {
    Statement statement(db, sql);
    while (statement.step()) {
    }
}

// A backup opened read-only through SQLite's own interface.
class Backup {
public:
    explicit Backup(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw StoreError(
                QStringLiteral("%1 无法打开：%2").arg(QDir::toNativeSeparators(path), error));
        }
        // Nothing the file defines (a view, a trigger, a column's default) runs a function here.
        sqlite3_exec(m_db, "pragma trusted_schema=off", nullptr, nullptr, nullptr);
    }
    ~Backup() { sqlite3_close(m_db); }
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    sqlite3* handle() const { return m_db; }

    // The columns of a table, as the file names them; empty when it has no such table.
    QStringList columns(const QString& table) const {
        QStringList names;
        Statement statement(
            m_db, QStringLiteral("select name from pragma_table_info('%1')")
                      .arg(QString(table).replace(QLatin1Char('\''), QStringLiteral("''"))));
        while (statement.step())
            names << statement.text(0);
        return names;
    }

private:
    sqlite3* m_db = nullptr;
};

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The tables a restore copies: each kind's, the counters, the voids, the reprints and the
// settlements; the accounts and the clinic's settings stay as the store has them.
QStringList restoredTables() {
    QStringList tables = storeTables();
    tables.removeAll(QStringLiteral("tuser"));
    tables.removeAll(QStringLiteral("tsetting"));
    return tables;
}

// The names of the indexes the program makes on a kind's table.
QStringList ownIndexes(const ReceiptKind& kind) {
    return {QStringLiteral("%1_number").arg(QLatin1String(kind.table)),
            QStringLiteral("%1_%2").arg(QLatin1String(kind.table), QLatin1String(kind.dayColumn))};
}

// Copies the rows of one table from the attached backup, the columns both sides know, every
// value with its own type, in one statement.
void copyRows(const Backup& backup, sqlite3* store, const QString& table) {
    const QStringList present = backup.columns(table);
    QStringList columns;
    for (const QString& column : tableColumns(table))
        if (present.contains(column, Qt::CaseInsensitive))
            columns << quotedName(column);
    if (columns.isEmpty())
        return; // an older backup without this table
    const QString list = columns.join(QLatin1Char(','));
    exec(store, QStringLiteral("insert into main.%1(%2) select %2 from backup.%1")
                    .arg(quotedName(table), list));
}

// The counter rows as whole numbers; a row missing or holding anything else is absent.
std::map<int, qint64> counters(sqlite3* db) {
    std::map<int, qint64> found;
    Statement statement(db, QStringLiteral("select itype, num from tnum where typeof(num)="
                                           "'integer'"));
    while (statement.step())
        found[sqlite3_column_int(statement.get(), 0)] = sqlite3_column_int64(statement.get(), 1);
    return found;
}

qint64 largestNumber(sqlite3* db, const ReceiptKind& kind) {
    Statement statement(db, QStringLiteral("select coalesce(max(cast(num as integer)),0) from %1")
                                .arg(QLatin1String(kind.table)));
    return statement.step() ? sqlite3_column_int64(statement.get(), 0) : 0;
}

// The whole restore in the store's open transaction; throws on any failure.
QStringList copyBackup(const Backup& backup, sqlite3* store) {
    const std::map<int, qint64> before = counters(store);
    // The day summaries are made once from the restored rows, not receipt by receipt.
    for (const QString& statement : daySummarySuspend(Dialect::Sqlite))
        exec(store, statement);
    for (const QString& table : restoredTables())
        exec(store, QStringLiteral("delete from %1").arg(table));
    // The indexes are built once over the copied rows, a sort instead of a million inserts.
    for (const ReceiptKind* kind : receiptKinds())
        for (const QString& index : ownIndexes(*kind))
            exec(store, QStringLiteral("drop index if exists %1").arg(index));
    for (const QString& table : restoredTables())
        copyRows(backup, store, table);
    for (const ReceiptKind* kind : receiptKinds())
        for (const QString& index : kindIndexes(*kind))
            exec(store, index);
    for (const QString& statement : daySummaryResume(Dialect::Sqlite))
        exec(store, statement);
    const std::map<int, qint64> restored = counters(store);
    QStringList repaired;
    for (const ReceiptKind* kind : receiptKinds()) {
        const auto kept = restored.find(kind->itype);
        if (kept == restored.end())
            repaired << QString::fromUtf8(kind->name);
        const auto old = before.find(kind->itype);
        const qint64 counter =
            std::max({kept == restored.end() ? 0 : kept->second,
                      old == before.end() ? 0 : old->second, largestNumber(store, *kind)});
        exec(store, QStringLiteral("insert or replace into tnum(itype,num) values(%1,%2)")
                        .arg(kind->itype)
                        .arg(counter));
    }
    return repaired;
}

// The restore's entry: the backup's name, every chain's head before the restore and after it
// ("before.<desk>", "after.<desk>": "<seq>:<hash>", "none" for a chain the side lacks).
void noteRestore(ReceiptConnection& connection, const DeskKey& signer, const QString& file,
                 const QList<std::pair<QString, QString>>& before, const QDateTime& deskNow) {
    registerDesk(connection, signer, deskHost(), ledgerMoment(connection, deskNow));
    const QList<std::pair<QString, QString>> after = chainHeads(connection);
    QList<std::pair<QString, QString>> fields{{QStringLiteral("backup"), file}};
    for (const auto& [desk, head] : before)
        fields.append({QStringLiteral("before.") + desk, head});
    for (const auto& [desk, head] : after)
        fields.append({QStringLiteral("after.") + desk, head});
    noteInLedger(connection, &signer, eventEntry(QStringLiteral("restore"), {}, {}, {}, fields),
                 deskNow);
}

} // namespace

bool restoreInProgress(const StoreLocation& location) {
    return location.kind == StoreLocation::Kind::SqliteFile &&
           QFileInfo::exists(restoringMark(location));
}

QStringList leftOutOfBackup(const QString& path) {
    QStringList leftOut;
    try {
        const Backup backup(path);
        const QStringList tables = restoredTables();
        const QStringList own = storeIndexes();
        const QSet<QString> indexes(own.begin(), own.end());
        const QStringList summaries = daySummaryObjects(); // made anew from the rows
        Statement objects(backup.handle(),
                          QStringLiteral("select type, name, tbl_name from sqlite_master where "
                                         "name not like 'sqlite_%' order by type, name"));
        while (objects.step()) {
            const QString type = objects.text(0), name = objects.text(1);
            if (summaries.contains(name))
                continue;
            // The accounts of the store stay as they are: a backup never brings back a
            // disabled account or an old password.
            if (type == QLatin1String("table") && !tables.contains(name) &&
                name != QLatin1String("tuser") && name != QLatin1String("tsetting"))
                leftOut << QStringLiteral("表 %1").arg(name);
            else if (type == QLatin1String("view"))
                leftOut << QStringLiteral("视图 %1").arg(name);
            else if (type == QLatin1String("trigger"))
                leftOut << QStringLiteral("触发器 %1").arg(name);
            else if (type == QLatin1String("index") && !indexes.contains(name))
                leftOut << QStringLiteral("索引 %1").arg(name);
        }
        for (const QString& table : tables) {
            const QStringList known = tableColumns(table);
            for (const QString& column : backup.columns(table))
                if (!known.contains(column, Qt::CaseInsensitive))
                    leftOut << QStringLiteral("表 %1 的列 %2").arg(table, column);
        }
    } catch (const StoreError&) {
        // A file that cannot be read is named by the inspection before this is asked.
    }
    return leftOut;
}

RestoreOutcome restoreStore(ReceiptConnection& connection, const QString& path,
                            const DeskKey* signer, const QDateTime& deskNow) {
    RestoreOutcome outcome;
    if (connection.dialect() == Dialect::Postgres) {
        outcome.error = QStringLiteral("数据库服务器上的数据请用服务器自己的工具恢复");
        return outcome;
    }
    if (!connection.open()) {
        outcome.error = connection.lastError();
        return outcome;
    }
    sqlite3* store = sqliteHandle(connection.database());
    if (!store) {
        outcome.error =
            QStringLiteral("通过数据源连接的数据库不能在程序中恢复，请在数据库所在的电脑上恢复");
        return outcome;
    }
    connection.finishPendingReads();
    // Marked while it runs, so another desk whose save waits in vain is told why.
    QFile mark(restoringMark(connection.location()));
    mark.open(QIODevice::WriteOnly);
    mark.close();
    struct Unmark {
        QFile& file;
        ~Unmark() { file.remove(); }
    } unmark{mark};
    try {
        const Backup backup(path);
        // Attached read-only: its rows are read inside the store's own transaction.
        Statement attach(store, QStringLiteral("attach database ? as backup"));
        const QByteArray uri =
            QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?mode=ro";
        sqlite3_bind_text(attach.get(), 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT);
        attach.step();
        struct Detach {
            sqlite3* db;
            ~Detach() { sqlite3_exec(db, "detach database backup", nullptr, nullptr, nullptr); }
        } detach{store};
        exec(store, QStringLiteral("begin immediate"));
        try {
            // The connection's own statements run on the same handle, in this transaction.
            const QList<std::pair<QString, QString>> before = chainHeads(connection);
            exec(store, QStringLiteral("create temp table restore_desks as select deskid,"
                                       "publickey,host,created,retired from main.tdesk"));
            outcome.repairedCounters = copyBackup(backup, store);
            exec(store, QStringLiteral("insert into main.tdesk(deskid,publickey,host,created,"
                                       "retired) select * from temp.restore_desks where deskid "
                                       "not in (select deskid from main.tdesk)"));
            exec(store, QStringLiteral("drop table temp.restore_desks"));
            if (signer)
                noteRestore(connection, *signer, QFileInfo(path).fileName(), before, deskNow);
            exec(store, QStringLiteral("commit"));
        } catch (const StoreError&) {
            sqlite3_exec(store, "rollback", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const StoreError& failure) {
        outcome.error =
            QStringLiteral("恢复没有完成，数据没有改动：%1").arg(QString::fromUtf8(failure.what()));
    }
    return outcome;
}

} // namespace store
