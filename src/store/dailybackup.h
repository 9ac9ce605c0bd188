#pragma once

#include "store/storelocation.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace store {

class ReceiptConnection;

// The daily backup: on the first start of a day a copy of the store, compressed,
// "auto-YYYYMMDD.db.zst" in the backup folder (an older program's "auto-YYYYMMDD.db" counts as
// that day's too). Of them are kept the newest 7 days, the newest of each of the 4 newest
// weeks and of each of the 12 newest months; the others go.

QString dailyBackupName(const QDate& day);

// Whether today's daily backup is still to be written (an SQLite file or a data source; a
// server's database is backed up on the server).
bool dailyBackupDue(const StoreLocation& location, const QDate& today);

// Of the names of the daily backups in a folder (others are ignored), those the rule above
// no longer keeps.
QStringList backupsToDrop(const QStringList& names);

// Writes today's backup of an SQLite store file unless it exists, on a connection of its own
// (any thread may run it: the desk's own connection is not touched, and other desks' saves go
// on meanwhile, the copy being one read of the store's snapshot), then drops the backups the
// rule no longer keeps. The reason in Chinese when it cannot; the empty text when written or
// not due.
QString writeDailyBackup(const StoreLocation& location, const QDate& today);

// The same through the desk's connection, on the calling thread: a data source's store is
// copied through the connection.
QString dailyBackup(ReceiptConnection& connection, const QDate& today);

} // namespace store
