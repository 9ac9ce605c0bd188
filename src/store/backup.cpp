/*
 * Copies, clears and checks the receipt store's backups. backupStore copies an SQLite store with
 * the online backup API on the connection's handle, or with "vacuum into" when there is no handle,
 * into a ".part" file that is renamed into place once complete. clearWithBackup builds the deletes
 * and the counter reset. On a server it puts snapshot statements into a moment-named schema ahead
 * of them, in one transaction; elsewhere it writes a backup file first and clears only if that
 * worked. inspectBackup opens a file read-only on its own connection, checks its version, tables
 * and integrity, and counts receipts per kind.
 */
#include "store/backup.h"

#include "store/boundstatement.h"
#include "store/daysummary.h"
#include "store/ledger.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/schema.h"
#include "store/serveraddress.h"
#include "store/sqlitehandle.h"
#include "store/transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <sqlite3.h>

namespace store {

namespace {

constexpr int busyRetries = 50; // with 100 ms between tries: the five seconds a statement waits

QString sqliteError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Copies the whole database `from` into `to` with SQLite's online backup, waiting for
// another desk's lock as a statement does.
int copyDatabase(sqlite3* to, sqlite3* from) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return sqlite3_errcode(to);
    int result = SQLITE_OK;
    // The first try plus busyRetries retries makes at most 51 steps. A busy or locked step sleeps
    // 100 ms and tries again; any other result, done or an error, ends the loop.
    for (int attempt = 0; attempt <= busyRetries; ++attempt) {
        // A page count of -1 copies every remaining page in one step, and a busy or locked step
        // leaves the backup object able to be stepped again.
        result = sqlite3_backup_step(backup, -1);
        if (result != SQLITE_BUSY && result != SQLITE_LOCKED)
            break;
        QThread::msleep(100);
    }
    // Finishing releases the backup object whatever the steps returned, and its code tells whether
    // the completed copy went through.
    const int finished = sqlite3_backup_finish(backup);
    // Only when the step reached SQLITE_DONE does the finish code decide. Otherwise the step's own
    // code is returned, whether an error or the last busy or locked one, and the caller treats
    // anything but SQLITE_OK as failure.
    return result == SQLITE_DONE ? finished : result;
}

QString writeWithOnlineBackup(sqlite3* source, const QString& path) {
    sqlite3* target = nullptr;
    // A failed open can still hand back a handle that holds the message, so the message is read
    // before that handle is closed.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &target,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString error = sqliteError(target);
        sqlite3_close(target);
        return error;
    }
    const int result = copyDatabase(target, source);
    // The message is read from the target before sqlite3_close discards the handle it lives on.
    const QString error = result == SQLITE_OK ? QString() : sqliteError(target);
    sqlite3_close(target);
    return error;
}

QString writeWithVacuum(const QSqlDatabase& db, const QString& path) {
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("vacuum into ?")))
        return query.lastError().text();
    // The path is bound rather than written into the statement text, so quotes in it cannot break
    // the statement.
    query.addBindValue(QDir::toNativeSeparators(path));
    return query.exec() ? QString() : query.lastError().text();
}

// Why a backup opened read-only cannot be restored: a newer program's store (named whole), or
// the tables its version must hold; the empty text when it can.
QString backupProblem(const QSqlDatabase& db) {
    QString error;
    const int version = storeVersion(db, Dialect::Sqlite, &error);
    // A negative version is left to schemaProblem to explain from the tables the file holds.
    if (version < 0)
        return schemaProblem(db);
    if (version > latestSchemaVersion())
        return newerStoreMessage(QDir::toNativeSeparators(db.databaseName()), version);
    // Version 0 is a store without a version mark and is judged by unversionedProblem; any known
    // version goes to schemaProblem.
    return version == 0 ? unversionedProblem(db) : schemaProblem(db);
}

QString uniqueConnectionName() {
    // The atomic counter gives each inspection its own Qt connection name ("backup-1", "backup-2",
    // …), so two inspections never share or remove each other's connection.
    static std::atomic<int> counter{0};
    return QStringLiteral("backup-%1").arg(++counter);
}

} // namespace

QDir backupFolder(const StoreLocation& location) {
    // For a store file "/data/receipts.db" the folder is "/data/backups"; any other kind of store
    // uses the working directory.
    const QDir base = location.kind == StoreLocation::Kind::SqliteFile
                          ? QFileInfo(location.target).absoluteDir()
                          : QDir::current();
    return QDir(base.filePath(QStringLiteral("backups")));
}

QString backupName(const QDateTime& moment) {
    return QStringLiteral("receipts-%1.db").arg(moment.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString newBackupPath(const QDir& folder, const QDateTime& moment) {
    const QString name = backupName(moment);
    QString path = folder.filePath(name);
    // If "receipts-….db" exists, "receipts-…-2.db" and then "-3" and so on are tried until one is
    // free. The name holds ".db" only at its end, since the rest is digits and dashes, so replace
    // touches only the suffix.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(
            QString(name).replace(QStringLiteral(".db"), QStringLiteral("-%1.db").arg(n)));
    return path;
}

QString serverBackupAdvice(const StoreLocation& location) {
    const QString url = serverShown(location.target);
    return QStringLiteral("数据保存在数据库服务器上，请用服务器自己的工具备份和恢复：\n"
                          "备份：pg_dump -Fc -f clinic.dump \"%1\"\n"
                          "恢复：pg_restore --clean --if-exists -d \"%1\" clinic.dump")
        .arg(url);
}

QString backupFilesAdvice(const ReceiptConnection& connection) {
    return connection.dialect() == Dialect::Postgres ? serverBackupAdvice(connection.location())
                                                     : QString();
}

namespace {

// The clearing's ledger entry, taken inside its transaction before the rows go.
void noteClearing(ReceiptConnection& connection, const DeskKey* signer, const QString& backup,
                  const QDateTime& moment) {
    // Without the desk's key no ledger entry is written.
    if (!signer)
        return;
    QList<std::pair<QString, QString>> fields{{QStringLiteral("backup"), backup}};
    for (const ReceiptKind* kind : receiptKinds()) {
        QSqlQuery count =
            runBound(connection,
                     QStringLiteral("select count(*) from %1").arg(QLatin1String(kind->table)), {});
        fields.append({QLatin1String(kind->table),
                       count.next() ? count.value(0).toString() : QStringLiteral("0")});
    }
    noteInLedger(connection, signer, eventEntry(QStringLiteral("clear"), {}, {}, {}, fields),
                 moment);
}

} // namespace

QString clearWithBackup(ReceiptConnection& connection, const QDateTime& moment,
                        const DeskKey* signer) {
    QStringList deletes;
    for (const ReceiptKind* kind : receiptKinds())
        deletes << QStringLiteral("delete from %1").arg(QLatin1String(kind->table));
    // The deletes go to aroundDaySummaries for the dialect, and the counter table is reset to 1
    // after them, so the whole clearing is one list of statements.
    const QStringList clearing = aroundDaySummaries(connection.dialect(), deletes)
                                 << QStringLiteral("update tnum set num=1");
    if (connection.dialect() == Dialect::Postgres) {
        const QString schema =
            QStringLiteral("backup_%1").arg(moment.toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")));
        const QString error =
            runTogether(connection, serverSnapshotStatements(schema) + clearing,
                        [&] { noteClearing(connection, signer, schema, moment); });
        return error.isEmpty()
                   ? QStringLiteral("数据已清空。清空前的数据已保存在服务器数据库的 %1 模式中")
                         .arg(schema)
                   : QStringLiteral("清空数据失败，数据没有改动：%1").arg(error);
    }
    // On SQLite the backup file is written before anything is deleted, outside the transaction. If
    // it cannot be written nothing is cleared; if the clearing then fails, the backup file stays.
    const QString path = newBackupPath(backupFolder(connection.location()), moment);
    if (const QString error = backupStore(connection, path); !error.isEmpty())
        return QStringLiteral("数据没有清空：清空前的备份无法写入。\n") + error;
    if (const QString error = runTogether(
            connection, clearing,
            [&] { noteClearing(connection, signer, QFileInfo(path).fileName(), moment); });
        !error.isEmpty())
        return QStringLiteral("清空数据失败，数据没有改动：%1").arg(error);
    return QStringLiteral("数据已清空。清空前的数据已备份到 %1")
        .arg(QDir::toNativeSeparators(path));
}

QStringList serverSnapshotStatements(const QString& schema) {
    QStringList tables;
    for (const ReceiptKind* kind : receiptKinds())
        tables << QLatin1String(kind->table);
    // Besides the receipt tables, the snapshot also takes tnum, tvoid and treprint.
    tables << QStringLiteral("tnum") << QStringLiteral("tvoid") << QStringLiteral("treprint");
    QStringList statements{QStringLiteral("create schema %1").arg(schema)};
    for (const QString& table : tables)
        statements << QStringLiteral("create table %1.%2 as select * from %2").arg(schema, table);
    return statements;
}

QString backupStore(ReceiptConnection& connection, const QString& path, bool replace) {
    if (connection.dialect() == Dialect::Postgres)
        return serverBackupAdvice(connection.location());
    const QString name = QDir::toNativeSeparators(path);
    // An existing file without replace is refused before any other work.
    if (QFileInfo::exists(path) && !replace)
        return QStringLiteral("%1 已经存在").arg(name);
    if (!QFileInfo(path).absoluteDir().exists() && !QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("无法建立文件夹 %1")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    if (!connection.open())
        return connection.lastError();
    connection.finishPendingReads();
    // The copy goes to path + ".part", and a leftover from an earlier attempt is removed first.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    const QSqlDatabase db = connection.database();
    sqlite3* handle = sqliteHandle(db);
    // The raw SQLite handle allows the online backup, which waits on other desks' locks; without a
    // handle, "vacuum into" runs on the Qt connection.
    const QString error =
        handle ? writeWithOnlineBackup(handle, partial) : writeWithVacuum(db, partial);
    if (!error.isEmpty()) {
        QFile::remove(partial);
        return QStringLiteral("无法写入 %1：%2").arg(name, error);
    }
    // The old file is removed only after the new copy is complete, so a failed copy leaves an
    // existing backup as it was.
    if (replace && QFileInfo::exists(path) && !QFile::remove(path)) {
        QFile::remove(partial);
        return QStringLiteral("%1 无法替换").arg(name);
    }
    // QFile::rename does not overwrite an existing file, which is why the old file was removed
    // first.
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return QStringLiteral("无法写入 %1").arg(name);
    }
    return {};
}

QString inspectBackup(const QString& path, BackupContents* contents) {
    const QString name = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("%1 不是文件").arg(name);
    // SQLite would open an empty file as an empty database, so a zero-size file is refused before
    // opening.
    if (info.size() == 0)
        return QStringLiteral("%1 是空文件，不是收据数据库").arg(name);
    QString problem;
    const QString connectionName = uniqueConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        // The file is opened read-only, so inspecting it never writes to the backup.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            problem = QStringLiteral("%1 无法打开：%2").arg(name, db.lastError().text());
        } else if (const QString schema = backupProblem(db); !schema.isEmpty()) {
            // A problem text that already begins with the receipt-store wording is kept as it
            // stands; any other is prefixed with the file's name.
            problem = schema.startsWith(QStringLiteral("收据数据库"))
                          ? schema
                          : QStringLiteral("%1 不是收据数据库：%2").arg(name, schema);
        } else {
            QSqlQuery query(db);
            // integrity_check gives a single row "ok" for a sound file; anything else, or a failed
            // query, counts as a damaged file.
            if (!query.exec(QStringLiteral("pragma integrity_check")) || !query.next() ||
                query.value(0).toString() != QLatin1String("ok"))
                problem = QStringLiteral("%1 已损坏：完整性检查没有通过").arg(name);
            query.finish();
            // The contents are filled even after a failed integrity check, alongside the problem
            // text.
            contents->written = info.lastModified();
            contents->receipts.clear();
            for (const ReceiptKind* kind : receiptKinds()) {
                QSqlQuery rows(db);
                rows.exec(
                    QStringLiteral("select count(*) from %1").arg(QLatin1String(kind->table)));
                // A kind whose count cannot be read is counted as 0.
                contents->receipts << (rows.next() ? rows.value(0).toLongLong() : 0);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return problem;
}

} // namespace store
