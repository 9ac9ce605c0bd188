#pragma once

#include "store/storelocation.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QString>

namespace store {

struct DeskKey;

class ReceiptConnection;

// Backups of the receipt store: whole-store copies taken while other desks go on working.

// backups/ beside the store file; for a data source, backups/ in the working directory.
QDir backupFolder(const StoreLocation& location);

// "receipts-YYYYMMDD-HHMMSS.db", the name a backup of that moment gets.
QString backupName(const QDateTime& moment);

// A path in the folder for a backup of that moment that no file has yet: the moment's name,
// with "-2", "-3", … before ".db" when taken.
QString newBackupPath(const QDir& folder, const QDateTime& moment);

// Writes a consistent copy of the whole store to `path`: through SQLite's online backup when
// the store is an SQLite file, through "vacuum into" over a data source. The copy is written
// under a temporary name and renamed when complete, so no half-written backup ever stands
// under the name; an existing file is replaced only with `replace` (the cashier confirmed
// it). Returns the reason in Chinese when it cannot be written.
QString backupStore(ReceiptConnection& connection, const QString& path, bool replace = false);

// What a backup holds, as the restore's confirmation names it.
struct BackupContents {
    QDateTime written;      // the file's last modification
    QList<qint64> receipts; // the receipts of each kind, in the order of receiptKinds()
};

// Checks that a file is a sound receipt store: an SQLite database of a version this program
// knows, with every table and column of that version, passing SQLite's integrity check. Returns the
// reason in Chinese when it is not, else fills *contents. The file is only read.
QString inspectBackup(const QString& path, BackupContents* contents);

// On a server the store is backed up by the server's own tools: what the cashier is told,
// with the commands for this server (pg_dump, pg_restore), the password left out.
QString serverBackupAdvice(const StoreLocation& location);

// Where the program cannot write or restore backup files itself (a server store), what the
// cashier is told instead; the empty text where it can.
QString backupFilesAdvice(const ReceiptConnection& connection);

// "清空数据" after its question: a backup first (a file in backupFolder(); on a server a schema
// of the same database, in the clearing's own transaction), then every receipt deleted and
// both counters set to 1, in one transaction. Returns the message for the cashier: where the
// backup is, or why nothing was cleared.
// With the desk's key the clearing appends its ledger entry ("clear": where the backup is, the
// receipts cleared per kind) in its own transaction.
QString clearWithBackup(ReceiptConnection& connection, const QDateTime& moment,
                        const DeskKey* signer = nullptr);

// A copy of every receipt table into a new schema of the server's database (the backup before
// clearing on a server), as statements to run in the clearing's own transaction.
QStringList serverSnapshotStatements(const QString& schema);

} // namespace store
